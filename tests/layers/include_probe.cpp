// One include, compiled with the include reach of a layer's own sources;
// tests/layers/CMakeLists.txt builds it once per case.
#include MV_PROBED_HEADER
