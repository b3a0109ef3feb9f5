#!/usr/bin/env bash
# Installs what is missing, builds the sound and printing tests under
# ThreadSanitizer and runs them, then builds the whole project once with
# AddressSanitizer and UndefinedBehaviorSanitizer and runs every test, drives
# the real program on private X servers (through the window's surface and
# through SDL's OpenGL renderer), builds the Debian package and proves it on
# a freshly made Debian 12, and last runs each fuzzer for a bounded time
# (fuzz/run_fuzzers.sh, about three and a half minutes in all). The last
# lines are one per fuzzer, after CTest's summary of the whole suite.
set -euo pipefail
cd "$(dirname "$0")"

bash tools/install-deps.sh

# Tests run on the headless backends; the few that need a real display or
# sound driver choose one themselves.
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

# The sound and printing tests under ThreadSanitizer: the playback threads
# and the spooler tasks are where the program runs code on more than one
# thread. Only those suites are built here.
tsan=build/test-tsan
cmake -S . -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPESTREL_SANITIZE_THREAD=ON \
  -DPESTREL_TESTS=ON -DPESTREL_BENCH=OFF -DPESTREL_WERROR=ON >/dev/null
cmake --build "$tsan" -j "$(nproc)" --target audio_device_tests sound_tests print_tests \
  results_dialog_tests results_records_tests
suites='SoundDeviceCreation|SoundDeviceTest|SoundMixing|SoundSdlOutput|SoundStreams|SoundNames|SoundIds'
suites+='|SoundWithoutDevice|SoundExclusiveOrFormatRefused/SoundStartUpFallback|SoundDeviceRest'
suites+='|SpoolerTasksTest|CupsSpoolerOnAServerThatNeverAnswers|HeadlessPrinterDialog'
suites+='|SelectPrinterDialogTest|StatisticsSessionTest'
ctest --test-dir "$tsan" --output-on-failure -j "$(nproc)" -R "^($suites)\\."

build=build/test
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPESTREL_SANITIZE=ON \
  -DPESTREL_TESTS=ON -DPESTREL_BENCH=OFF -DPESTREL_WERROR=ON >/dev/null
cmake --build "$build" -j "$(nproc)"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"

# Machines whose file locks do not meet: one statistics folder served over
# ssh on the loopback and mounted with sshfs in three mount namespaces, many
# programs recording runs at once on each (skipped with one line where FUSE,
# sshd or mount namespaces are missing).
timeout --kill-after=10 600 bash tests/sshfs/machines.sh "$build"
# The real program with the class's folder such a share whose server stops
# answering: it answers every key at once, ends on Close within 2 s, and
# the run reaches the class at the next start.
timeout --kill-after=10 600 bash tests/xvfb/share_stopped.sh "$build"

# The real program on a private X server: installed where a desktop finds
# it, then one run scripted with xdotool from the start screen to Close.
# Each of its waits has its own limit; the whole run has one more, so that
# a wait nobody thought of fails the run instead of holding it up.
bash tests/xvfb/desktop_install.sh "$build"
timeout --kill-after=10 600 bash tests/xvfb/scripted_run.sh "$build/app/pestrel"
# Once more through SDL's OpenGL renderer, the way a machine with a
# graphics driver shows the frames (Mesa's software OpenGL stands in for the
# card). Mesa's driver is unloaded before the leak checker reports and
# leaves its one-time set-up behind where no suppression can name it, so
# leaks are left to the run above.
SDL_RENDER_DRIVER=opengl ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
  timeout --kill-after=10 600 bash tests/xvfb/scripted_run.sh "$build/app/pestrel"

# The Debian package, built as a school gets it and checked with lintian,
# then installed on a freshly made Debian 12, played there by a pupil's
# account and removed again (skipped with one line where debootstrap
# cannot run).
bash tools/build-deb.sh
# The one package build-deb.sh left in its freshly emptied folder.
timeout --kill-after=10 1200 bash tests/deb/clean_system.sh build/deb/pestrel_*_"$(dpkg --print-architecture)".deb

# The readers of pictures, sounds, cartoons, workbooks and resource
# modules under libFuzzer, two at a time; any fault fails the run.
bash fuzz/run_fuzzers.sh
