# The files of the archive that the build makes: the pictures drawn by quelfor-pictures, and the DejaVu
# fonts of fonts-dejavu-core packed under the names the demo asks for, with their copyright notice.
set(quelfor_pictures lines.png white.png mooooo.jpg dock.hdr dock-diffuse.hdr tgroom/oakfloor.jpg tgroom/walnut.jpg
                     tgroom/wall.jpg tgroom/ceiling.jpg tgroom/board.png tgroom/details.png cuberoom/terrazzo.jpg
                     cuberoom/concrete.jpg)
set(quelfor_picture_paths "")
foreach(picture ${quelfor_pictures})
  list(APPEND quelfor_picture_paths ${QUELFOR_MADE_DIR}/${picture})
  quelfor_made(${picture} ${QUELFOR_MADE_DIR}/${picture})
endforeach()
add_custom_command(OUTPUT ${quelfor_picture_paths}
                   COMMAND quelfor-pictures ${QUELFOR_MADE_DIR}
                   DEPENDS quelfor-pictures
                   COMMENT "Drawing the demo's pictures"
                   VERBATIM)

find_file(QUELFOR_SANS_MONO DejaVuSansMono.ttf PATHS /usr/share/fonts/truetype/dejavu NO_DEFAULT_PATH REQUIRED)
find_file(QUELFOR_SANS DejaVuSans.ttf PATHS /usr/share/fonts/truetype/dejavu NO_DEFAULT_PATH REQUIRED)
find_file(QUELFOR_DEJAVU_COPYRIGHT copyright PATHS /usr/share/doc/fonts-dejavu-core NO_DEFAULT_PATH REQUIRED)
quelfor_made(typewriter.ttf ${QUELFOR_SANS_MONO})
quelfor_made(arial.ttf ${QUELFOR_SANS})
quelfor_made(dejavu-copyright.txt ${QUELFOR_DEJAVU_COPYRIGHT})

# The score: music.ogg and the sync data, both following the table of sections in sync/sections.txt. The
# text timeline is the part key made from the table, the cameras' shots and the probes' rhythm made from
# sync/staging.txt, then sync/timeline.txt; tools/syncdata turns it into studio/syncdata.bin.
set(QUELFOR_SECTIONS ${CMAKE_CURRENT_SOURCE_DIR}/sync/sections.txt)
set(QUELFOR_STAGING ${CMAKE_CURRENT_SOURCE_DIR}/sync/staging.txt)
set(QUELFOR_TIMELINE ${CMAKE_CURRENT_SOURCE_DIR}/sync/timeline.txt)
add_custom_command(OUTPUT ${QUELFOR_MADE_DIR}/music.ogg
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${QUELFOR_MADE_DIR}
                   COMMAND quelfor-music ${QUELFOR_SECTIONS} ${QUELFOR_MADE_DIR}/music.ogg
                   DEPENDS quelfor-music ${QUELFOR_SECTIONS}
                   COMMENT "Synthesising the demo's music"
                   VERBATIM)
add_custom_command(OUTPUT ${QUELFOR_MADE_DIR}/timeline.txt
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${QUELFOR_MADE_DIR}
                   COMMAND quelfor-timeline ${QUELFOR_SECTIONS} ${QUELFOR_STAGING} ${QUELFOR_TIMELINE}
                           ${QUELFOR_MADE_DIR}/timeline.txt
                   DEPENDS quelfor-timeline ${QUELFOR_SECTIONS} ${QUELFOR_STAGING} ${QUELFOR_TIMELINE}
                   COMMENT "Writing the demo's timeline"
                   VERBATIM)
add_custom_command(OUTPUT ${QUELFOR_MADE_DIR}/syncdata.bin
                   COMMAND syncdata ${QUELFOR_MADE_DIR}/timeline.txt ${QUELFOR_MADE_DIR}/syncdata.bin
                   DEPENDS syncdata ${QUELFOR_MADE_DIR}/timeline.txt
                   COMMENT "Making the demo's sync data"
                   VERBATIM)
quelfor_made(music.ogg ${QUELFOR_MADE_DIR}/music.ogg)
quelfor_made(studio/syncdata.bin ${QUELFOR_MADE_DIR}/syncdata.bin)

# The loading bar's costs, kept as text in loading/progressbar.txt.
set(QUELFOR_COSTS ${CMAKE_CURRENT_SOURCE_DIR}/loading/progressbar.txt)
add_custom_command(OUTPUT ${QUELFOR_MADE_DIR}/progressbar.bin
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${QUELFOR_MADE_DIR}
                   COMMAND quelfor-costs ${QUELFOR_COSTS} ${QUELFOR_MADE_DIR}/progressbar.bin
                   DEPENDS quelfor-costs ${QUELFOR_COSTS}
                   COMMENT "Making the loading bar's costs"
                   VERBATIM)
quelfor_made(progressbar.bin ${QUELFOR_MADE_DIR}/progressbar.bin)

# The scenes made from our meshes by quelfor-scenes: Wyn libraries and the Wynml scenes that import them.
set(quelfor_scenes tgroom.wyn tgroom.wynml cubestuff.wyn cubestuff.wynml corridor/floor.jpg corridor/corridor.dae corridor/gra.png
                   corridor/lamp-nm.jpg tavikcube.DAE scroll.png balls/balls.wyn balls/balls_alone.wynml balls/balls_bowl.wynml
                   balls/fluffy.wynml balls/balls_iceblock.wynml)
# The rebuild test holds the tool to this list.
set_property(GLOBAL PROPERTY QUELFOR_SCENE_FILES ${quelfor_scenes})
set(quelfor_scene_paths "")
foreach(scene ${quelfor_scenes})
  list(APPEND quelfor_scene_paths ${QUELFOR_MADE_DIR}/${scene})
  quelfor_made(${scene} ${QUELFOR_MADE_DIR}/${scene})
endforeach()
add_custom_command(OUTPUT ${quelfor_scene_paths}
                   COMMAND quelfor-scenes ${QUELFOR_MADE_DIR}
                   DEPENDS quelfor-scenes
                   COMMENT "Writing the demo's scenes"
                   VERBATIM)

# The slime part's creature (COLLADA text) and hall, made by quelfor-slime.
set(quelfor_slime_files slime_me.dae slime/slimehall.wyn slime/slimehall.wynml)
set(quelfor_slime_paths "")
foreach(file ${quelfor_slime_files})
  list(APPEND quelfor_slime_paths ${QUELFOR_MADE_DIR}/${file})
  quelfor_made(${file} ${QUELFOR_MADE_DIR}/${file})
endforeach()
add_custom_command(OUTPUT ${quelfor_slime_paths}
                   COMMAND quelfor-slime ${QUELFOR_MADE_DIR}
                   DEPENDS quelfor-slime
                   COMMENT "Writing the slime's creature and hall"
                   VERBATIM)
