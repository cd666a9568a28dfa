# The layer shell's generated header names an argument "namespace", a C++ keyword: it
# becomes "layer_namespace", which changes nothing on the wire.
file(READ ${HEADER} text)
string(REPLACE "*namespace)" "*layer_namespace)" text "${text}")
string(REPLACE ", namespace)" ", layer_namespace)" text "${text}")
file(WRITE ${HEADER} "${text}")
