# The commands of the README. Every target installs what is missing first.
JOBS ?= 2
SHELL := /bin/bash

.PHONY: all deps build build-linux build-windows build-asan test test-linux test-windows test-asan \
        format format-check tidy fuzz bench build-program run demo dist dist-linux dist-windows \
        dist-check icon screenshots screenshots-windows clean

all: build

deps:
	@scripts/install-deps

build-linux: deps
	@cmake --preset linux >/dev/null
	@cmake --build --preset linux -j $(JOBS)

build-windows: deps
	@cmake --preset windows >/dev/null
	@cmake --build --preset windows -j $(JOBS)

build-asan: deps
	@cmake --preset linux-asan -DHARUKOPIER_BUILD_QT=OFF >/dev/null
	@cmake --build --preset linux-asan -j $(JOBS)

build: build-linux build-windows

# Tests on real volumes (exFAT, NTFS, btrfs, ... on loop devices) skip without
# root; run as root (as CI is), a volume that cannot be had fails them instead.
ifeq ($(origin HARUKOPIER_REQUIRE_VOLUMES),undefined)
export HARUKOPIER_REQUIRE_VOLUMES := $(if $(filter 0,$(shell id -u)),1)
endif

test-linux: build-linux
	@ctest --preset linux

test-asan: build-asan
	@ctest --preset linux-asan -L 'core|platform'

test-windows: build-windows
	@ctest --preset windows

# The C++ sources: tracked ones and new ones that git does not ignore.
SOURCES_Z = git ls-files -z --cached --others --exclude-standard '*.cpp' '*.h'

# Rewrites the sources in the repository's clang-format style.
format: deps
	@$(SOURCES_Z) | xargs -0 -r clang-format -i

# Fails on any source that clang-format would change; rewrites nothing.
format-check: deps
	@$(SOURCES_Z) | xargs -0 -r clang-format --dry-run --Werror && echo "clang-format: clean"
	@scripts/check-layering

# The Linux sources with the Linux build's compile commands, the Win32 sources with
# the Windows build's (scripts/tidy-win32).
tidy: build-linux build-windows
	@git ls-files -z 'src/*.cpp' | grep -z -v -E 'src/(platform/win32|shell/win32)/[^/]*$$' | \
	  xargs -0 -r -n 8 -P $(JOBS) clang-tidy -p build/linux --quiet --warnings-as-errors='*' 2>/dev/null
	@JOBS=$(JOBS) scripts/tidy-win32 && echo "clang-tidy: clean"

fuzz: deps
	@scripts/run-fuzzers

test: format-check test-linux tidy test-asan test-windows fuzz dist-check
	@echo "make test: every suite passed"

bench: build-linux build-windows
	@scripts/run-benchmarks

# The Linux program alone: run, demo, dist and screenshots need no test suite.
build-program: deps
	@cmake --preset linux >/dev/null
	@cmake --build --preset linux -j $(JOBS) --target Harukopier harukopier_icons harukopier_package_docs harukopier_screenshots

# Starts the program: the tray icon on a desktop, headless (a note on stderr) without one.
run: build-program
	@build/linux/Harukopier

# The program at work on sample data in build/demo, with a fast clock; ends by itself.
demo: build-program
	@scripts/demo

# The Debian package, and the Windows installer and portable zip.
dist: dist-linux dist-windows

# build/linux/dist/harukopier_<version>_<arch>.deb
dist-linux: build-program
	@cd build/linux && cpack -G DEB >/dev/null && ls -1 "$$PWD"/dist/*.deb

# build/windows/dist/Harukopier-<version>-setup.exe and -portable.zip, from the
# Windows build's Harukopier.exe (the target exists once the Win32 program does).
dist-windows: deps
	@cmake --preset windows >/dev/null
	@if cmake --build --preset windows --target help | grep -q '^harukopier_windows_dist:'; then \
	  cmake --build --preset windows -j $(JOBS) --target harukopier_windows_dist; \
	else echo "dist: the Windows build has no Harukopier.exe target: no installer or zip"; fi

# The package of this version (the newest entry of packaging/debian/changelog)
# passes lintian with no error and no warning, and the Windows downloads exist.
# The installer's own test under Wine is in the Windows suites (ctest -L installer).
dist-check: dist
	@version=$$(dpkg-parsechangelog -l packaging/debian/changelog -S Version) && \
	  deb="build/linux/dist/harukopier_$${version}_$$(dpkg --print-architecture).deb" && \
	  { [ -f "$$deb" ] || { echo "dist-check: no $$deb: the changelog's version $$version is not the program's"; exit 1; }; } && \
	  lintian --fail-on error,warning "$$deb" 2> >(grep -v 'running with root privileges' >&2) && echo "lintian: $$deb is clean" && \
	  if [ "$$(id -u)" -eq 0 ]; then packaging/debian/check-autostart "$$deb"; \
	  else echo "dist-check: not root: the autostart entry's install is not checked"; fi
	@if [ -f build/windows/Harukopier.exe ]; then \
	  version=$$(sed -n 's/^project(Harukopier VERSION \([0-9]*\)\.\([0-9]*\)\.\([0-9]*\).*/\1.\2\3/p' CMakeLists.txt); \
	  for f in build/windows/dist/Harukopier-$$version-{setup.exe,portable.zip}; do \
	    [ -s "$$f" ] || { echo "dist-check: $$f is missing"; exit 1; }; echo "dist-check: $$f"; done; \
	else echo "dist-check: Harukopier.exe not built: no Windows downloads to check"; fi

# Redraws resources/harukopier.ico (the Windows icon, committed) from the Qt drawing.
icon: deps
	@cmake --preset linux >/dev/null
	@cmake --build --preset linux -j $(JOBS) --target harukopier_windows_icon

# docs/screenshots/*.png, rendered under Xvfb with the Japanese fonts.
screenshots: build-program
	@scripts/screenshots

# The real Windows program under Wine and Xvfb: its tray menu, version box and the
# three pages of a course's dialog (docs/screenshots/windows-*.png).
screenshots-windows: deps
	@cmake --preset windows >/dev/null
	@cmake --build --preset windows -j $(JOBS) --target Harukopier win32_post_message
	@scripts/screenshots-windows program build/windows/Harukopier.exe \
	  build/windows/tests/win32/win32_post_message.exe

clean:
	rm -rf build
