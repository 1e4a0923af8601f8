# orphix_add_on(NAME [OUTPUT_DIRECTORY dir] [NO_INSTALL] sources...)
#
# Builds the add-on file NAME (no prefix, no suffix) in ORPHIX_ADDON_DIR or
# the given folder, with its own copy of the palette and spectrum code and
# get_plugin_list as its only exported symbol.
function(orphix_add_on name)
	cmake_parse_arguments(PARSE_ARGV 1 ADDON "NO_INSTALL" "OUTPUT_DIRECTORY" "")
	if(NOT ADDON_OUTPUT_DIRECTORY)
		set(ADDON_OUTPUT_DIRECTORY ${ORPHIX_ADDON_DIR})
	endif()
	set(exports ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/addon.exports)

	file(RELATIVE_PATH libdir /${ORPHIX_INSTALL_ADDONDIR} /${ORPHIX_INSTALL_LIBDIR})

	add_library(${name} MODULE ${ADDON_UNPARSED_ARGUMENTS})
	set_target_properties(${name} PROPERTIES
		PREFIX ""
		SUFFIX ""
		LIBRARY_OUTPUT_DIRECTORY ${ADDON_OUTPUT_DIRECTORY}
		LINK_DEPENDS ${exports}
		INSTALL_RPATH "$ORIGIN/${libdir}")
	target_link_libraries(${name} PRIVATE
		orphix_palettes orphix_spectrum kits pluginheaders)
	target_link_options(${name} PRIVATE "LINKER:--version-script=${exports}")
	if(NOT ADDON_NO_INSTALL)
		install(TARGETS ${name} LIBRARY DESTINATION ${ORPHIX_INSTALL_ADDONDIR})
	endif()
endfunction()

# The code every add-on carries a copy of: hidden, so it never clashes
# with another add-on's copy or the host's.
function(orphix_shared_code target)
	add_library(${target} OBJECT ${ARGN})
	set_target_properties(${target} PROPERTIES
		CXX_VISIBILITY_PRESET hidden
		VISIBILITY_INLINES_HIDDEN ON)
	target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
	target_link_libraries(${target} PUBLIC kits pluginheaders)
endfunction()
