# The test programs, each runnable as build/<name> and registered with CTest
# under its own name.
#
# Compiled one by one, the test sources were two thirds of a clean build's
# time: each compiler run loads the shared precompiled header and
# instantiates the same Qt and test templates again (bench/README.md). With
# KORVEL_TEST_BATCHES on, the test programs of one folder compile in batches
# of KORVEL_TEST_BATCH into one source and one executable; each program keeps
# its own namespace, and the executable runs the program it is started as:
# build/<name> is a hard link to it (a symbolic link would give the batch's
# name in /proc/self/exe, which a test that runs itself again or copies
# itself for another account goes by). A program's main() - QtTest's, the one
# that also serves a child mode (KORVEL_TEST_MAIN_WITH_CHILD) or one written
# out, which may set up the environment before the application - becomes
# korvel_<name>::main, which the batch's main() calls. A Q_DECLARE_METATYPE at
# the top level of a program's file is declared at global scope for it (the
# generated source says how); one inside a namespace of the file does not
# compile in a batch. A source without a main of a known form compiles alone,
# as every program does with the option off.
#
# korvel_add_test_programs(<sources>...) sets, in the caller's scope,
# KORVEL_TEST_COMMAND_<name> to the path CTest runs.

option(KORVEL_TEST_BATCHES "Compile the test programs of a folder in batches, one executable a batch" ON)
set(KORVEL_TEST_BATCH 8 CACHE STRING "The most test programs in one batch")

function(korvel_test_program_alone t name)
  add_executable(${name} ${t})
  add_dependencies(${name} korvel_moc)
  add_dependencies(korvel_tests ${name})
  target_include_directories(${name} PRIVATE ${KORVEL_TEST_MOC_DIR})
  target_link_libraries(${name} PRIVATE korvel_testsupport)
  target_precompile_headers(${name} REUSE_FROM korvel_testsupport)
endfunction()

function(korvel_add_test_programs)
  set(folders)
  foreach(t IN LISTS ARGN)
    get_filename_component(name ${t} NAME_WE)
    set(moc_out ${KORVEL_TEST_MOC_DIR}/${name}.moc)
    korvel_moc_step(${t} ${moc_out})
    set_source_files_properties(${t} PROPERTIES OBJECT_DEPENDS ${moc_out})
    set(batch_it OFF)
    if(KORVEL_TEST_BATCHES)
      file(STRINGS ${t} mains REGEX "^(QTEST_(GUILESS_|APPLESS_)?MAIN|KORVEL_TEST_MAIN_WITH_CHILD)\\(|^int main\\(")
      if(mains)
        set(batch_it ON)
      endif()
    endif()
    if(batch_it)
      get_filename_component(dir ${t} DIRECTORY)
      get_filename_component(folder ${dir} NAME)
      if(NOT folder IN_LIST folders)
        list(APPEND folders ${folder})
        set(dir_${folder} ${dir})
      endif()
      list(APPEND batched_${folder} ${t})
      set(KORVEL_TEST_COMMAND_${name} ${CMAKE_BINARY_DIR}/${name} PARENT_SCOPE)
    else()
      korvel_test_program_alone(${t} ${name})
      set(KORVEL_TEST_COMMAND_${name} $<TARGET_FILE:${name}> PARENT_SCOPE)
    endif()
  endforeach()

  foreach(folder IN LISTS folders)
    list(LENGTH batched_${folder} n)
    math(EXPR batches "(${n} + ${KORVEL_TEST_BATCH} - 1) / ${KORVEL_TEST_BATCH}")
    # Spread evenly: 9 programs make batches of 5 and 4, not 8 and 1.
    math(EXPR size "(${n} + ${batches} - 1) / ${batches}")
    math(EXPR last "${batches} - 1")
    foreach(b RANGE ${last})
      math(EXPR first "${b} * ${size}")
      if(first GREATER_EQUAL n)
        break()
      endif()
      list(SUBLIST batched_${folder} ${first} ${size} members)
      set(target korvel_testbatch_${folder}_${b})
      set(unit ${CMAKE_BINARY_DIR}/test_batches/${target}.cpp)
      set(includes)
      set(body)
      set(dispatch)
      set(names)
      set(mocs)
      foreach(t IN LISTS members)
        get_filename_component(name ${t} NAME_WE)
        list(APPEND names ${name})
        list(APPEND mocs ${KORVEL_TEST_MOC_DIR}/${name}.moc)
        # A program's edits (a new include, a macro) change the batch's
        # source: cmake writes it again when one of them changes.
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${t})
        # Every header is included before the first namespace opens, so
        # that inside it each include finds its header included already.
        file(STRINGS ${t} lines REGEX "^#include")
        list(FILTER lines EXCLUDE REGEX "\\.moc\"")
        list(APPEND includes ${lines})
        # A program's own macros end with it.
        file(STRINGS ${t} defines REGEX "^#define [A-Za-z_][A-Za-z_0-9]*")
        set(undefs)
        foreach(d IN LISTS defines)
          string(REGEX MATCH "^#define ([A-Za-z_][A-Za-z_0-9]*)" _ "${d}")
          string(APPEND undefs "#undef ${CMAKE_MATCH_1}\n")
        endforeach()
        string(APPEND body "#undef Q_DECLARE_METATYPE\n"
                           "#define Q_DECLARE_METATYPE(TYPE) KORVEL_BATCH_METATYPE(korvel_${name}, TYPE, __LINE__)\n"
                           "namespace korvel_${name} {\n#include \"${t}\"\n}\n${undefs}")
        string(APPEND dispatch "    if (std::strcmp(name, \"${name}\") == 0)\n"
                               "        return korvel_${name}::main(argc, argv);\n")
      endforeach()
      list(REMOVE_DUPLICATES includes)
      list(JOIN includes "\n" includes)
      list(JOIN names " " listed)
      file(CONFIGURE OUTPUT ${unit} @ONLY CONTENT
"// Made by cmake (cmake/TestBatches.cmake): the test programs ${listed}.
#include <cstdio>
#include <cstring>
${includes}
// A metatype's declaration stands in the global namespace: a program's
// Q_DECLARE_METATYPE (at the top level of its file) names the type where it
// stands, steps out of the program's namespace to declare it, and steps back.
#define KORVEL_BATCH_METATYPE_AT(ns, TYPE, line)                               \\
    using korvel_metatype_##line = TYPE;                                        \\
    }                                                                           \\
    Q_DECLARE_METATYPE_IMPL(ns::korvel_metatype_##line)                         \\
    namespace ns {
#define KORVEL_BATCH_METATYPE(ns, TYPE, line) KORVEL_BATCH_METATYPE_AT(ns, TYPE, line)
${body}
#undef Q_DECLARE_METATYPE
#define Q_DECLARE_METATYPE(TYPE) Q_DECLARE_METATYPE_IMPL(TYPE)
int main(int argc, char **argv)
{
    const char *slash = std::strrchr(argv[0], '/');
    const char *name = slash ? slash + 1 : argv[0];
${dispatch}    std::fprintf(stderr, \"%s: start this program as one of ${listed} (a hard link to it)\\n\", name);
    return 2;
}
")
      set_source_files_properties(${unit} PROPERTIES OBJECT_DEPENDS "${mocs}")
      add_executable(${target} ${unit})
      add_dependencies(${target} korvel_moc)
      add_dependencies(korvel_tests ${target})
      target_include_directories(${target} PRIVATE ${KORVEL_TEST_MOC_DIR} ${dir_${folder}})
      target_link_libraries(${target} PRIVATE korvel_testsupport)
      target_precompile_headers(${target} REUSE_FROM korvel_testsupport)
      # A program's class holding a type of its file's anonymous namespace
      # is as private to its file as it was alone.
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
      foreach(name IN LISTS names)
        add_custom_command(TARGET ${target} POST_BUILD
                           COMMAND ln -f $<TARGET_FILE:${target}> ${CMAKE_BINARY_DIR}/${name} VERBATIM)
        # `cmake --build build --target <name>` builds the program's batch.
        add_custom_target(${name})
        add_dependencies(${name} ${target})
      endforeach()
    endforeach()
  endforeach()
endfunction()
