ln -s /dev/full A.TXT
