# A folder where a source is named.
mkdir SRC.CBL
