# Names that are no regular files: FIFOs without a writer and links to
# devices. Each is refused at once like a directory, and the next name is
# tried. (git keeps neither FIFOs nor links to devices.)
mkfifo TOKUI.CPY PIPE.CBL lower.cbl
ln -s /dev/zero ZERO.CPY
ln -s /dev/null NULLDEV
