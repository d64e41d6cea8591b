# How each picture under assets/ becomes a table file in demo/pictures/: the PNG, the
# source file made of it, and the epd-image options (comma-separated). The tables are
# remade with the `remake-pictures` target and checked against these by the tests.
set(EPD_PICTURE_CONVERSIONS
  "test_card.png|test_card.cpp|--dither,floyd-lab,--name-black,gImage_0,--name-red,gImage_1"
  "lighthouse.png|lighthouse.cpp|--name-black,gImage_2,--name-red,gImage_3"
  "counter_base.png|counter_base.cpp|--name-black,gImage_basemap0,--name-red,gImage_basemap1"
  "digits.png|digits.cpp|--glyph,32x64,--name,Num"
  "colon.png|colon.cpp|--glyph,32x64,--name,gImage_numdot")
set(EPD_PICTURES_HEADER "demo/pictures/pictures.h")
