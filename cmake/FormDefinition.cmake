find_package(Python3 REQUIRED COMPONENTS Interpreter)

# Reads the form definition made in Qt's designer into the layer's table for target: a header
# <name>.form.h with the fields of the form's controls, which the form's header includes, and a
# source with the table, which includes the form's header <name>.h.
function(add_form_definition target definition)
    get_filename_component(name ${definition} NAME_WE)
    get_filename_component(definition ${definition} ABSOLUTE)
    set(header ${CMAKE_CURRENT_BINARY_DIR}/${name}.form.h)
    set(source ${CMAKE_CURRENT_BINARY_DIR}/${name}.form.cpp)
    set(generator ${PROJECT_SOURCE_DIR}/cmake/FormDefinition.py)
    add_custom_command(OUTPUT ${header} ${source}
        COMMAND Python3::Interpreter ${generator} ${definition} ${name}.h ${header} ${source}
        DEPENDS ${definition} ${generator}
        COMMENT "Reading the form definition ${name}.ui"
        VERBATIM)
    target_sources(${target} PRIVATE ${definition} ${header} ${source})
    target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_BINARY_DIR})
endfunction()
