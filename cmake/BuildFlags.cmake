# The program's own build is hardened and reproducible by default. The flags a packager
# gives (CXXFLAGS and LDFLAGS, such as Debian's dpkg-buildflags) decide every point they
# name; these defaults fill in only the points they leave open, so a packager's choice
# always wins.
#   - position-independent executables (address space layout randomisation);
#   - -fstack-protector-strong, and -fstack-clash-protection and -fcf-protection (the
#     processor's checks of returns and indirect jumps) where the compiler takes them;
#   - _FORTIFY_SOURCE=2 in optimised builds (it needs the optimiser; not under the
#     sanitizers, which check the same calls more closely);
#   - full RELRO with immediate binding (-z relro -z now): the relocated tables are read-only
#     before the program runs;
#   - no build folder in what is built (-ffile-prefix-map): __FILE__ and the debugging
#     information name files from the top of the source tree, so two builds of the same
#     source in different folders give the same bytes.

string(TOUPPER "${CMAKE_BUILD_TYPE}" build_type)
set(given_compile_flags "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${build_type}}")
set(given_link_flags
    "${CMAKE_EXE_LINKER_FLAGS} ${CMAKE_SHARED_LINKER_FLAGS} ${CMAKE_MODULE_LINKER_FLAGS}")

if(NOT "${given_compile_flags} ${given_link_flags}" MATCHES "no-pie|-f(no-)?(pie|PIE)")
    include(CheckPIESupported)
    check_pie_supported()
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
endif()

if(NOT given_compile_flags MATCHES "-f(no-)?stack-protector")
    add_compile_options(-fstack-protector-strong)
endif()

include(CheckCXXCompilerFlag)
foreach(flag stack-clash-protection cf-protection)
    string(MAKE_C_IDENTIFIER "takes_${flag}" takes)
    check_cxx_compiler_flag(-f${flag} ${takes})
    if(${takes} AND NOT given_compile_flags MATCHES "-f(no-)?${flag}")
        add_compile_options(-f${flag})
    endif()
endforeach()

if(NOT given_compile_flags MATCHES "_FORTIFY_SOURCE" AND NOT VEXMOOR_SANITIZE)
    # The compiler's own definition, if it has one, gives way to this one.
    set(optimised $<CONFIG:Release,RelWithDebInfo,MinSizeRel>)
    add_compile_options($<${optimised}:-U_FORTIFY_SOURCE> $<${optimised}:-D_FORTIFY_SOURCE=2>)
endif()

if(NOT given_link_flags MATCHES "relro")
    add_link_options(LINKER:-z,relro)
endif()
if(NOT given_link_flags MATCHES "-z,now|-z now|-z,lazy|-z lazy")
    add_link_options(LINKER:-z,now)
endif()

if(NOT given_compile_flags MATCHES "prefix-map")
    # The build folder last: of the maps that match a path the last one given wins, and the
    # build folder may lie inside the source tree.
    add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.
                        -ffile-prefix-map=${PROJECT_BINARY_DIR}=.)
endif()
