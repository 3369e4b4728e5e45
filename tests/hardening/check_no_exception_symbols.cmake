# cmake -DNM=nm -DLIBRARY=libOrvikEngine.so -P check_no_exception_symbols.cmake
# Fails when the library needs a symbol of the C++ exception runtime: it
# would then be able to throw, or to catch and unwind, across the host.
execute_process(COMMAND ${NM} -D --undefined-only ${LIBRARY}
                OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "(__cxa_throw|__cxa_rethrow|__cxa_allocate_exception|__cxa_begin_catch|__cxa_end_catch|_Unwind_Resume|__gxx_personality_v0|_ZSt9terminatev)[^\n]*"
       found "${symbols}")
if(found)
  message(FATAL_ERROR "${LIBRARY} needs the exception runtime: ${found}")
endif()
message(STATUS "${LIBRARY}: no exception runtime symbols")
