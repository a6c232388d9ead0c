# make run [ARGS='...']   build and start Wexpan
# make test               build and run every test, in build/
# make sanitize           build the core, its tests and the fuzz targets with clang,
#                         AddressSanitizer and UndefinedBehaviorSanitizer in
#                         build-clang/ and run the core's tests
# make clang-test         the same as make sanitize (one clang build serves both)
# make fuzz-smoke         build build-clang/ and give each fuzz target a short run
#                         of fixed length
# make clang-all          make sanitize and make fuzz-smoke in one run of ctest
# make format-check       check every C++ source against .clang-format
# make names-check        check the names of members and fields against .clang-tidy
# make format             reformat every C++ source in place
# make package            build the Debian package, build/wexpan_VERSION_ARCH.deb
# Each installs the Debian packages that are missing first. Every build goes
# through ccache, whose cache stays in ~/.cache/ccache between builds and is
# shared by clones beside each other. ctest runs as many tests at once as
# there are processors, twice over; a test that cannot share the machine
# holds a resource lock. Each run of ctest ends with the list of the tests it
# skipped and why; with CI set (CI=true make test), a test skipped for a
# reason other than a missing display fails.

BUILD       := build
CLANG_BUILD := build-clang
# Configured only, for clang-tidy: its compile commands and the Qt files
# that moc makes, nothing compiled.
TIDY_BUILD  := build-tidy
GENERATOR   := Ninja
# Packages to build, to test (the window tests run under Xvfb with the
# openbox window manager, and xclip reads what they copy; the install test
# validates the desktop entry and the man page and asks the desktop's type
# database which files are tag files, a diff test applies its diff with
# patch), to read the HTML of blocks whose links are fitted to each
# page (gumbo, found by pkgconf), to fingerprint the pages an undo may put
# back (xxHash), to look, to make and check the Debian
# package (dpkg-shlibdeps reads its dependencies, file finds its programs,
# xmllint reads its AppStream data), to build the core and the fuzz targets
# with clang, to list the tests a run skipped, and to keep what was compiled
# between builds.
PACKAGES := cmake ninja-build g++ qt6-base-dev libgtest-dev libgumbo-dev libxxhash-dev pkgconf \
            xvfb xauth xdotool openbox xclip imagemagick perl patch groff-base \
            clang-format-14 desktop-file-utils shared-mime-info libglib2.0-bin \
            dpkg-dev file lintian appstream libxml2-utils \
            clang-14 libclang-rt-14-dev clang-tidy-14 python3 ccache
SUDO     := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
WERROR   := $(if $(CI),ON,OFF)
# One version of clang-format: another one formats some lines differently.
CLANG_FORMAT := clang-format-14
CXX_SOURCES   = $(shell find src tests bench fuzz -name '*.cpp' -o -name '*.h' | sort)
# A finding ends the test with a stack trace.
SANITIZER_ENV := ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 \
                 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
CLANG_CXX := clang++-14
# A compiler cache outside the clone: a fresh clone finds what an earlier
# one compiled, for paths under the clone's parent are hashed relative to
# the build folder, and the folder itself is not hashed. A precompiled
# header is fresh when the files that use it are compiled; the sloppiness
# lets ccache take it all the same (it hashes the header's bytes).
export CCACHE_DIR       ?= $(HOME)/.cache/ccache
export CCACHE_BASEDIR   ?= $(abspath $(CURDIR)/..)
export CCACHE_NOHASHDIR ?= 1
export CCACHE_SLOPPINESS ?= pch_defines,time_macros,include_file_mtime,include_file_ctime
LAUNCHER := -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
# Most tests wait on files and child processes, so twice as many as there
# are processors run at once.
JOBS    := $(shell echo $$(( $$(nproc) * 2 )))
# Run in a build folder; junit.xml there is what the list of skipped tests
# is read from.
CTEST   := ctest --output-on-failure --timeout 300 --output-junit junit.xml -j$(JOBS)
SKIPPED := python3 .ci/skipped_tests.py $(if $(CI),--only-display)

.PHONY: all run test build deps configure sanitize clang-test fuzz-smoke clang-all clang-build names-check \
        format-check format package clean

all: build

deps:
	@missing=""; \
	for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq --no-install-recommends $$missing; \
	fi

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G $(GENERATOR) $(LAUNCHER) -DWEXPAN_WERROR=$(WERROR)

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD)

run: build
	./$(BUILD)/wexpan $(ARGS)

test: build
	cd $(BUILD) && $(CTEST)
	$(SKIPPED) $(BUILD)/junit.xml

# CPack's DEB generator, from the build in $(BUILD): the package lands beside it.
package: configure
	cmake --build $(BUILD) --target package

# The core again, with the other compiler, whose warnings and reading of the
# language differ from g++'s, and with AddressSanitizer and
# UndefinedBehaviorSanitizer; the fuzz targets are built in the same folder,
# so the core is compiled by clang once for all three. No Qt, no windows, no
# benchmarks, so the build stays short.
$(CLANG_BUILD)/build.ninja: | deps
	cmake -S . -B $(CLANG_BUILD) -G $(GENERATOR) $(LAUNCHER) -DCMAKE_CXX_COMPILER=$(CLANG_CXX) \
	  -DWEXPAN_SANITIZE=ON -DWEXPAN_FUZZ=ON -DWEXPAN_UI=OFF -DWEXPAN_BENCH=OFF \
	  -DWEXPAN_WERROR=$(WERROR)

clang-build: deps $(CLANG_BUILD)/build.ninja
	$(SANITIZER_ENV) cmake --build $(CLANG_BUILD)

sanitize clang-test: clang-build
	cd $(CLANG_BUILD) && $(SANITIZER_ENV) $(CTEST) -LE fuzz
	$(SKIPPED) $(CLANG_BUILD)/junit.xml

# Each fuzz target for a fixed number of inputs from a fixed seed (about a
# minute in all; see fuzz/CMakeLists.txt): the same inputs on every run.
fuzz-smoke: clang-build
	cd $(CLANG_BUILD) && $(CTEST) -L fuzz

clang-all: clang-build
	cd $(CLANG_BUILD) && $(SANITIZER_ENV) $(CTEST)
	$(SKIPPED) $(CLANG_BUILD)/junit.xml

format-check: deps
	$(CLANG_FORMAT) --dry-run --Werror $(CXX_SOURCES)

# Every source of src/ that a build compiles, the window's too, with the
# headers they include; clang reads them without precompiled headers, which
# only g++ can read. (Adding tests/ would more than double the time.)
names-check: deps
	cmake -S . -B $(TIDY_BUILD) -G $(GENERATOR) -DCMAKE_CXX_COMPILER=$(CLANG_CXX) \
	  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON -DWEXPAN_BENCH=OFF
	cmake --build $(TIDY_BUILD) --target $$(ninja -C $(TIDY_BUILD) -t targets all | \
	  sed -n 's/^\([A-Za-z0-9_-]*_autogen\): .*/\1/p' | sort -u)
	run-clang-tidy-14 -p $(TIDY_BUILD) -quiet -j $(JOBS) '$(CURDIR)/src/'

format: deps
	$(CLANG_FORMAT) -i $(CXX_SOURCES)

clean:
	rm -rf $(BUILD) $(CLANG_BUILD) $(TIDY_BUILD)
