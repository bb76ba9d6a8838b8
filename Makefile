# Set-up, build, demo and tests on Debian 12. `make demo` and `make test` each
# install what is missing, configure and build first.

BUILD      ?= build
ASAN_BUILD ?= build-asan
WIN_BUILD  ?= build-win
JOBS       ?= $(shell nproc)
PREFIX     ?= /usr/local
# The build and its tests; the engine is compiled from Debian's Lua source
# package at the version of liblua5.4-dev, which dpkg-dev unpacks and patch
# changes; libxxhash-dev holds the header of the listing's file hash and
# xxhsum checks it; strace shows the order of a patch's system calls, mandoc
# checks the manual pages, dpkg-dev and file let CPack work out the Debian
# package's dependencies, and lintian checks the package.
PACKAGES   := g++ cmake make liblua5.4-dev dpkg-dev patch libxxhash-dev xxhash libgtest-dev tmux \
              xxd python3 strace mandoc file lintian
# What the demo needs: the compiler, CMake, Lua's source and the XXH3 header
# (and GoogleTest, which configuring asks for; the tests are not built).
DEMO_PACKAGES := g++ cmake make liblua5.4-dev dpkg-dev patch libxxhash-dev libgtest-dev
# The Windows build and its tests: the cross compiler, dpkg-source for Debian's
# Lua source package, Wine, and a virtual X display driven by xdotool for the
# message box and the file dialogs.
WIN_PACKAGES := g++-mingw-w64-x86-64 dpkg-dev wine64 xvfb xdotool

SUDO := $(shell [ "$$(id -u)" -eq 0 ] || echo sudo)

.PHONY: all deps deps-demo install-missing build build-asan demo test bench bench-size clean deps-windows windows test-windows bench-windows \
        install package

all: build

deps:
	@$(MAKE) --no-print-directory install-missing WANTED="$(PACKAGES)"

deps-demo:
	@$(MAKE) --no-print-directory install-missing WANTED="$(DEMO_PACKAGES)"

install-missing:
	@missing=""; \
	for package in $(WANTED); do \
	  dpkg-query -W -f='$${Status}' $$package 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$package"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get update -q && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -q $$missing; \
	fi

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

build-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DKELVADOR_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)

# The programs, their manual pages, the licence, the changelog and the bash
# completion under $(PREFIX), staged under $(DESTDIR) when it is set. The
# programs are stripped of their debug information, as a package installs
# them; UNSTRIPPED=1 keeps it. A missing build is made first; an existing one
# is used as it is, so that `make && sudo make install` builds nothing as root.
install:
	@[ -x $(BUILD)/kelvador ] || $(MAKE) build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)" $(if $(UNSTRIPPED),,--strip)

# $(BUILD)/kelvador_<version>_amd64.deb, installing under /usr. Whoever
# publishes it names themselves: MAINTAINER="Name <address>" (kept in the
# build's cache for later runs).
package: build
	$(if $(MAINTAINER),cmake -S . -B $(BUILD) -DKELVADOR_MAINTAINER="$(MAINTAINER)" >/dev/null &&) \
	cd $(BUILD) && cpack -G DEB

# Only the tool, which is all the demo runs: a first run is quick.
demo: deps-demo
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS) --target kelvador
	@bash samples/demo.sh $(BUILD)

# Every test of the normal build, then the unit and end-to-end tests again
# under AddressSanitizer and UndefinedBehaviorSanitizer, and the Windows build's
# tests under Wine.
test: build build-asan windows
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS) -L 'unit|e2e'
	cd $(WIN_BUILD) && ctest --output-on-failure -j $(JOBS)

deps-windows: deps
	@missing=""; \
	for package in $(WIN_PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$package 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$package"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get update -q && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -q --no-install-recommends $$missing; \
	fi

# Both programs for 64-bit Windows, linked statically, with the engine built
# from Debian's Lua source package as on Linux. The script is embedded by a
# kelvador-embed built for this machine from the same source, in
# $(WIN_BUILD)/native.
windows: deps-windows
	bash cmake/fetch-lua-source.sh $(WIN_BUILD)/lua-source
	cmake -S . -B $(WIN_BUILD)/native -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
	  -DKELVADOR_LUA_SOURCE=$(abspath $(WIN_BUILD))/lua-source
	cmake --build $(WIN_BUILD)/native -j $(JOBS) --target kelvador-embed kelvador kelvador-lua
	cmake -S . -B $(WIN_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
	  -DCMAKE_BUILD_TYPE=Release -DKELVADOR_LUA_SOURCE=$(abspath $(WIN_BUILD))/lua-source \
	  -DKELVADOR_EMBED=$(abspath $(WIN_BUILD))/native/kelvador-embed
	cmake --build $(WIN_BUILD) -j $(JOBS)

# The Windows build's tests alone, under Wine.
test-windows: windows
	cd $(WIN_BUILD) && ctest --output-on-failure -j $(JOBS)

# A redirected listing of up to 2,097,152 lines through the Windows build
# under Wine against the Linux build (not a test).
bench-windows: build windows
	python3 bench/wine_listing.py $(BUILD) $(WIN_BUILD)

# Speed and memory against cmp -l and xxd -r on 256 MiB files, then the
# listing on an 80 by 25 terminal against cmp -l there (not tests).
bench: build
	@for tool in python3 bc /usr/bin/time; do command -v $$tool >/dev/null || \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -q python3 bc time; done
	bash bench/run.sh $(BUILD)
	bash bench/terminal.sh $(BUILD)

# At size: a sparse 8 GiB pair against cmp -l and xxd -r + sync --data, and
# the patch of two unrelated 32 MiB files (not tests; the files stay sparse).
bench-size: build
	@for tool in python3 xxd /usr/bin/time; do command -v $$tool >/dev/null || \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -q python3 xxd time; done
	python3 bench/size.py $(BUILD) $(BUILD)/bench-size

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(WIN_BUILD)
