# Exactness flags for every target. The engine's results are fixed to the last
# bit in single precision, so no x87 excess precision (SSE2 on i686), no fused
# multiply-add, and no fast-math anywhere. They are compiler flags: the
# resource compiler of the Windows build gets none of them.
add_compile_options($<$<COMPILE_LANGUAGE:C,CXX>:-ffp-contract=off>
                    $<$<COMPILE_LANGUAGE:C,CXX>:-fno-fast-math>)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i[3-6]86|x86)$")
  add_compile_options($<$<COMPILE_LANGUAGE:C,CXX>:-msse2> $<$<COMPILE_LANGUAGE:C,CXX>:-mfpmath=sse>)
endif()

# The library code is built without exceptions and RTTI: nothing in it may
# throw into the host. Applied per target with orvik_library_flags().
function(orvik_library_flags target)
  target_compile_options(${target} PRIVATE -fno-exceptions -fno-rtti)
  # The engine's per-bar loops are written to vectorise. At -O2 GCC's
  # default cost model vectorises only loops whose trip count it knows; the
  # full model changes no result (no reassociation without fast-math).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -fvect-cost-model=dynamic)
  endif()
endfunction()

# Sanitizer builds: ORVIK_SANITIZE is a comma list such as
# "address,undefined,float-cast-overflow"; every report aborts the program.
set(ORVIK_SANITIZE "" CACHE STRING "Sanitizers to build with (comma list)")
if(ORVIK_SANITIZE)
  add_compile_options(-fsanitize=${ORVIK_SANITIZE} -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${ORVIK_SANITIZE} -fno-sanitize-recover=all)
endif()
