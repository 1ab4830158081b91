# Script mode, run after a GoogleTest executable links: lists its tests and writes a CTest file that
# registers them in batches of consecutive tests of one suite, each batch one process. A process's
# start (loader, static tables, Qt) costs about as much as a short test, so this halves the suites'
# CPU time.
#   -D EXE=path -D OUT=file -D BATCH=n -D TIMEOUT=s -D LABELS=a,b -D ENV=K=V -D FILTER=gtest-filter
#   -D XML_DIR=dir -D XML_PREFIX=p (each batch writes its GoogleTest XML report there, as p<batch>.xml)
#   -D DATA_DIR=dir (each batch runs with its own data root below it)
cmake_minimum_required(VERSION 3.25)
set(args --gtest_list_tests)
if(FILTER)
  list(APPEND args --gtest_filter=${FILTER})
endif()
execute_process(COMMAND ${EXE} ${args} OUTPUT_VARIABLE listing RESULT_VARIABLE rc TIMEOUT 60)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${EXE} --gtest_list_tests failed (${rc}):\n${listing}")
endif()

string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suite "")
set(tests "")
set(script "")

# Appends the batches of one suite's tests to the script.
function(emit_suite suite tests)
  list(LENGTH tests count)
  if(count EQUAL 0)
    return()
  endif()
  math(EXPR batches "(${count} + ${BATCH} - 1) / ${BATCH}")
  string(REGEX REPLACE "\\.$" "" name "${suite}")
  set(out "")
  set(k 0)
  while(k LESS batches)
    math(EXPR first "${k} * ${BATCH}")
    list(SUBLIST tests ${first} ${BATCH} part)
    list(LENGTH part n)
    list(TRANSFORM part PREPEND "${suite}")
    list(JOIN part ":" filter)
    if(batches EQUAL 1)
      set(test "${name}")
    else()
      math(EXPR label "${k} + 1")
      set(test "${name}#${label}")
    endif()
    string(MAKE_C_IDENTIFIER "${test}" xml)
    math(EXPR timeout "${TIMEOUT} * ${n}")
    # Each batch gets an empty data root of its own, and a temporary folder of its own (TMPDIR) that
    # goes when the batch ends: nothing is left from an earlier run or shared with another batch. Its
    # name is short: socket paths below it must stay within the 108 bytes of an AF_UNIX address.
    string(APPEND out "add_test([=[${test}]=] /bin/sh -c [=[rm -rf \"$1\" && mkdir -p \"$1\" && "
                      "t=$(mktemp -d -t qg.XXXXXX) && QUILLON_DATA_ROOT=\"$1\" TMPDIR=\"$t\" "
                      "\"$0\" \"$2\" \"$3\"; s=$?; rm -rf \"$t\"; exit $s]=] [=[${EXE}]=] "
                      "[=[${DATA_DIR}/${XML_PREFIX}${xml}]=] [=[--gtest_filter=${filter}]=] "
                      "[=[--gtest_output=xml:${XML_DIR}/${XML_PREFIX}${xml}.xml]=])\n")
    string(APPEND out "set_tests_properties([=[${test}]=] PROPERTIES TIMEOUT ${timeout}")
    if(LABELS)
      string(REPLACE "," ";" labels "${LABELS}")
      string(APPEND out " LABELS [=[${labels}]=]")
    endif()
    if(ENV)
      string(APPEND out " ENVIRONMENT [=[${ENV}]=]")
    endif()
    string(APPEND out ")\n")
    math(EXPR k "${k} + 1")
  endwhile()
  set(script "${script}${out}" PARENT_SCOPE)
endfunction()

foreach(line IN LISTS lines)
  # A comment ("# GetParam() = ...") follows a name after two spaces.
  string(REGEX REPLACE "  +#.*$" "" line "${line}")
  if(line MATCHES "^([^ ].*\\.)$")
    emit_suite("${suite}" "${tests}")
    set(suite "${CMAKE_MATCH_1}")
    set(tests "")
  elseif(line MATCHES "^  +([^ ]+)$")
    set(test "${CMAKE_MATCH_1}")
    if(NOT test MATCHES "^DISABLED_" AND NOT suite MATCHES "^DISABLED_")
      list(APPEND tests "${test}")
    endif()
  endif()
endforeach()
emit_suite("${suite}" "${tests}")
file(WRITE "${OUT}" "${script}")
