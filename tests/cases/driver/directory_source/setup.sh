mkdir SRC.CBL
