# The command reaches the construction and the image output only through the
# library: no source of src/cli includes their headers.
file(GLOB sources "${SOURCE_DIR}/src/cli/*")
foreach(source IN LISTS sources)
  file(STRINGS "${source}" lines REGEX "^#include \"(construction|image)/")
  if(lines)
    message(SEND_ERROR "${source} includes below the library: ${lines}")
  endif()
endforeach()
