# Sourced by the multi-monitor tests once they have read their arguments: the test
# library, the named layouts, a work folder ($work) and Xorg's dummy driver started on
# a display of its own (DISPLAY), all taken down when the script exits.
multimonitor_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$multimonitor_dir/../shell/test-lib.sh"
source "$multimonitor_dir/layouts.sh"
source "$multimonitor_dir/xorg-dummy.sh"
make_work_dir
start_xorg_dummy || die "no dummy Xorg to run on"
echo "dummy Xorg on $DISPLAY"
