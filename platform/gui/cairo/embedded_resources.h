// The "DATA" resources compiled into the library (cmake/EmbedResources.cmake
// generates the definition).
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// The bytes of the resource of that number; false when there is none.
bool FindEmbeddedResource(std::int32_t id, const void*& data, std::size_t& size);

}  // namespace platform
