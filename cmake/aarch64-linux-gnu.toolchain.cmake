# Cross build for 64-bit ARM Linux with Debian's aarch64-linux-gnu toolchain; the
# binaries run under qemu-aarch64, so CTest runs the same suite as on the host.
#
#   cmake -S . -B build/aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.toolchain.cmake

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# Debian's multiarch directories (libc6:arm64, android-liblog-dev:arm64) hold the target's
# libraries; the compiler's own sysroot is /usr/aarch64-linux-gnu.
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# The guest's dynamic linker and libraries come from the multiarch root, the same files the
# build linked against; the environment (LD_LIBRARY_PATH included) reaches the guest as is.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /)
