# A drive-style prefix is part of the name on this host.
mv drive.CPY A:CUSTMAST.CPY
