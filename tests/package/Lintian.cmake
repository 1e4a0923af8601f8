# cmake -DCPACK=... -DCONFIG=.../CPackConfig.cmake -DWORK=dir -P Lintian.cmake
#
# Builds the package into WORK and fails on any error or warning of
# `lintian --pedantic`, showing all it says, information included.
find_program(LINTIAN lintian)
if(NOT LINTIAN)
	message(FATAL_ERROR "lintian is not installed: install it "
		"(apt-get install lintian) or leave this test out with -LE lintian")
endif()

file(REMOVE_RECURSE "${WORK}")
execute_process(COMMAND "${CPACK}" -G DEB --config "${CONFIG}" -B "${WORK}"
	RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0)
	message(FATAL_ERROR "cpack failed:\n${out}")
endif()
file(GLOB packages "${WORK}/*.deb")
list(LENGTH packages count)
if(NOT count EQUAL 1)
	message(FATAL_ERROR "cpack made ${count} packages in ${WORK}, not one")
endif()

# Status 2 says it found an error or a warning, any other than 0 that it
# could not judge the package.
execute_process(COMMAND "${LINTIAN}" --pedantic --display-info --display-experimental
	--fail-on error,warning --tag-display-limit 0 ${packages}
	RESULT_VARIABLE status OUTPUT_VARIABLE report ERROR_VARIABLE errors)
message("${report}")
if(status EQUAL 2)
	message(FATAL_ERROR "lintian found errors or warnings in ${packages}")
elseif(NOT status EQUAL 0)
	message(FATAL_ERROR "lintian could not check ${packages}: ${errors}")
endif()
