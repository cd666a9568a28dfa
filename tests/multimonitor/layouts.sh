# Sourced by the multi-monitor tests: the layouts they run by name, in Windows'
# coordinates (the primary first, at +0+0; see xorg-dummy.sh).
side_by_side=1920x1080+0+0,1920x1080+1920+0
left_and_above=1920x1080+0+0,1280x1024-1280+0,1024x768+0-768
uneven=1920x1080+0+0,2560x1440+1920-360,1366x768+200+1080
