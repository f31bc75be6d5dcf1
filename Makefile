# Front door. `make` builds, `make test` builds and runs every test,
# `make run` starts korvapp under Wine on a demo selection, `make dist` makes
# the release zip and the setup program.
# Every target installs the Debian packages it needs first.

BUILD   ?= build
NATIVE  := $(BUILD)/native
WIN     := $(BUILD)/win
JOBS    ?= $(shell nproc)
export TZ ?= Europe/Berlin
# ccache shares compiled objects between build folders and checkouts; paths
# below the source tree are hashed relative to it.
export CCACHE_BASEDIR ?= $(CURDIR)
LAUNCHER := -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache

.PHONY: all deps native win test test-native test-win run dist clean

all: native win

deps:
	@tools/install-deps.sh

$(NATIVE)/build.ninja: | deps
	cmake -S . -B $(NATIVE) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORV_SANITIZE=ON \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKORV_FUZZ=ON $(LAUNCHER)

$(WIN)/build.ninja: | deps
	cmake -S . -B $(WIN) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64-posix.cmake $(LAUNCHER)

native: deps $(NATIVE)/build.ninja
	cmake --build $(NATIVE) -j $(JOBS)

win: deps $(WIN)/build.ninja
	cmake --build $(WIN) -j $(JOBS)

test-native: native
	cd $(NATIVE) && ctest --output-on-failure -j $(JOBS)

# A test program that fails is run once more: under Wine a process start can
# fail on its own, before the program runs (seen once, with no output). CTest
# still names every failure in its output.
test-win: win
	tools/wine-prefix.sh $(WIN)
	cd $(WIN) && ctest --output-on-failure -j $(JOBS) --repeat until-pass:2; \
	  status=$$?; WINEPREFIX=$(CURDIR)/$(WIN)/wineprefix wineserver -k; exit $$status

test: test-native test-win

run: win
	tools/run-demo.sh $(WIN)

# The release: build/win/dist/korvane-<version>-x64.zip and
# korvane-<version>-setup.exe (the version is in VERSION).
dist: deps $(WIN)/build.ninja
	cmake --build $(WIN) -j $(JOBS) --target dist

clean:
	rm -rf $(BUILD)
