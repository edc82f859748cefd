# The pictures are drawn as the windows draw them: through Qt's SVG renderer in a widgets
# application.
target_link_libraries(resources_icons PRIVATE Qt6::Svg Qt6::Widgets)
