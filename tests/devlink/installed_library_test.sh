#!/bin/sh
# Installs Ctrl_ZOL into a temporary prefix, builds a small program against the installed copy only
# (once with find_package, once with pkg-config) and runs both against the module emulator.
#   installed_library_test.sh BUILD_DIR CLIENT_SOURCE_DIR EMULATOR CXX_COMPILER
set -u
build=$1 client_src=$2 emulator=$3 cxx=$4
tmp=$(mktemp -d)
emu_pid=""
cleanup() {
    [ -n "$emu_pid" ] && kill "$emu_pid" 2>/dev/null && wait "$emu_pid" 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT
fail() {
    echo "FAILED: $*"
    exit 1
}
prefix=$tmp/prefix

cmake --install "$build" --prefix "$prefix" --component Ctrl_ZOL >"$tmp/install.log" || fail "install"
libdir=$(find "$prefix" -name 'libCtrl_ZOL.so' -printf '%h\n' | head -n 1)
[ -n "$libdir" ] || fail "no libCtrl_ZOL.so installed"
for f in "$libdir/libCtrl_ZOL.so.1" "$prefix/include/ctrl_zol/czol_net.h" "$prefix/include/ctrl_zol/ccom.h" \
    "$prefix/include/ctrl_zol/port/serial_port.h" "$libdir/cmake/Ctrl_ZOL/Ctrl_ZOLConfig.cmake" \
    "$libdir/cmake/Ctrl_ZOL/Ctrl_ZOLConfigVersion.cmake" "$libdir/pkgconfig/Ctrl_ZOL.pc"; do
    [ -e "$f" ] || fail "not installed: $f"
done
real=$(readlink -f "$libdir/libCtrl_ZOL.so")
case "$real" in */libCtrl_ZOL.so.1.*) ;; *) fail "library without its version: $real" ;; esac
soname=$(readelf -d "$real" | sed -n 's/.*SONAME.*\[\(.*\)\]/\1/p')
[ "$soname" = "libCtrl_ZOL.so.1" ] || fail "soname $soname"
# Only the library's own files: no console, emulator or test binaries.
others=$(find "$prefix" -type f ! -path "$prefix/include/ctrl_zol/*" ! -path "$libdir/cmake/Ctrl_ZOL/*" \
    ! -name 'libCtrl_ZOL.so*' ! -name 'Ctrl_ZOL.pc')
[ -z "$others" ] || fail "installed beyond the library: $others"
grep -q "^prefix=$prefix\$" "$libdir/pkgconfig/Ctrl_ZOL.pc" || fail "pkg-config prefix"

# The console's own link operations are not the library's: a client that calls one does not compile
# (rather than link against a symbol the library lacks).
program_only="CheckIP Overlay PLOX_Ali_ActiveStart ZOL_1601_Version ASCIISendData PLOX_AutoDetectZOL_TSL \
SetStyle_OnSimulation"
{
    echo '#include <ctrl_zol/czol_net.h>'
    echo 'void Use(CZOL_Net& n) {'
    for name in $program_only; do echo "    (void)&CZOL_Net::$name;"; done
    echo '}'
} >"$tmp/program_only.cpp"
"$cxx" -std=c++20 -fsyntax-only -I"$prefix/include" "$tmp/program_only.cpp" >"$tmp/program_only.log" 2>&1 &&
    fail "the installed header declares the console's own operations"
for name in $program_only; do
    grep -q "$name" "$tmp/program_only.log" || { cat "$tmp/program_only.log"; fail "$name is declared"; }
done

# The build tree stays out of the client's way: nothing it builds may name it.
cmake -S "$client_src" -B "$tmp/client" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >"$tmp/client.log" 2>&1 || { cat "$tmp/client.log"; fail "configure client"; }
cmake --build "$tmp/client" >>"$tmp/client.log" 2>&1 || { cat "$tmp/client.log"; fail "build client"; }
source_root=$(cd "$client_src/../../.." && pwd)
if grep -q "$source_root/devlink" "$tmp/client/compile_commands.json"; then
    fail "client compiled against the source tree"
fi
PKG_CONFIG_PATH=$libdir/pkgconfig
export PKG_CONFIG_PATH
flags=$(pkg-config --cflags --libs Ctrl_ZOL) || fail "pkg-config"
# shellcheck disable=SC2086
"$cxx" -std=c++20 -o "$tmp/pc_client" "$client_src/client.cpp" $flags -Wl,-rpath,"$libdir" || fail "pkg-config build"
for c in "$tmp/client/ctrl_zol_client" "$tmp/pc_client"; do
    ldd "$c" | grep -q "$libdir/libCtrl_ZOL.so.1" || fail "$c does not load the installed library"
done

# The module: board ID 3 of style 1 on a loopback address and a chain on a pseudo-terminal as COM 9.
"$emulator" --address auto --module 3,1 --serial >"$tmp/emu.log" 2>&1 &
emu_pid=$!
i=0
while ! grep -q "serial port" "$tmp/emu.log"; do
    i=$((i + 1))
    [ $i -gt 100 ] && { cat "$tmp/emu.log"; fail "emulator did not start"; }
    sleep 0.1
done
address=$(sed -n 's/.*listening on \([0-9.]*\) ports.*/\1/p' "$tmp/emu.log")
case "$address" in 127.*) ;; *) fail "emulator address '$address'" ;; esac
QUILLON_COM9=$(sed -n 's/.*serial port \(.*\)$/\1/p' "$tmp/emu.log")
export QUILLON_COM9

for c in "$tmp/client/ctrl_zol_client" "$tmp/pc_client"; do
    out=$("$c" "$address" 3 9) || { echo "$out"; cat "$tmp/emu.log"; fail "$c"; }
    echo "$out" | grep -q "client done" || fail "$c did not finish"
done
kill "$emu_pid" && wait "$emu_pid" 2>/dev/null
emu_pid=""
# What the module saw: the network command twice (one per client), the serial command twice, the close.
n=$(grep -c "data frame ID 3 group 6: 55 AA 36 C9 02 FD 84 01 85" "$tmp/emu.log")
[ "$n" -eq 2 ] || { cat "$tmp/emu.log"; fail "network frames $n"; }
n=$(grep -c "serial frame ID 3 group 6: 55 AA 36 C9 02 FD 84 02 86" "$tmp/emu.log")
[ "$n" -eq 2 ] || { cat "$tmp/emu.log"; fail "serial frames $n"; }
echo "installed library works"
