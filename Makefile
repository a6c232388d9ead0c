# make run [ARGS='...']   build and start Wexpan
# make test               build and run every test
# make sanitize           build the core's tests with AddressSanitizer and
#                         UndefinedBehaviorSanitizer in build-asan/ and run them
# make clang-test         build the core's tests with clang in build-clang/ and run them
# make fuzz-smoke         build the fuzz targets with clang in build-fuzz/ and give
#                         each a short run of fixed length
# make format-check       check every C++ source against .clang-format
# make format             reformat every C++ source in place
# make package            build the Debian package, build/wexpan_VERSION_ARCH.deb
# Each installs the Debian packages that are missing first. Each run of ctest
# ends with the list of the tests it skipped and why; with CI set (CI=true
# make test), a test skipped for a reason other than a missing display fails.

BUILD       := build
ASAN_BUILD  := build-asan
CLANG_BUILD := build-clang
FUZZ_BUILD  := build-fuzz
GENERATOR   := Ninja
# Packages to build, to test (the window tests run under Xvfb with the
# openbox window manager, and xclip reads what they copy; the install test
# validates the desktop entry and the man page, a diff test applies its diff
# with patch), to read the HTML of blocks whose links are fitted to each
# page (gumbo, found by pkgconf), to look, to make and check the Debian
# package (dpkg-shlibdeps reads its dependencies, file finds its programs,
# xmllint reads its AppStream data), to build the core and the fuzz targets
# with clang, and to list the tests a run skipped.
PACKAGES := cmake ninja-build g++ qt6-base-dev libgtest-dev libgumbo-dev pkgconf \
            xvfb xauth xdotool openbox xclip imagemagick perl patch groff-base \
            clang-format-14 desktop-file-utils \
            dpkg-dev file lintian appstream libxml2-utils \
            clang-14 libclang-rt-14-dev python3
SUDO     := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
WERROR   := $(if $(CI),ON,OFF)
# One version of clang-format: another one formats some lines differently.
CLANG_FORMAT := clang-format-14
CXX_SOURCES   = $(shell find src tests bench fuzz -name '*.cpp' -o -name '*.h' | sort)
# A finding ends the test with a stack trace.
SANITIZER_ENV := ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 \
                 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
CLANG_CXX := clang++-14
# Run in a build folder; junit.xml there is what the list of skipped tests
# is read from.
CTEST   := ctest --output-on-failure --timeout 300 --output-junit junit.xml
SKIPPED := python3 .ci/skipped_tests.py $(if $(CI),--only-display)

.PHONY: all run test build deps configure sanitize clang-test fuzz-smoke format-check format \
        package clean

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
	cmake -S . -B $(BUILD) -G $(GENERATOR) -DWEXPAN_WERROR=$(WERROR)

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

# The core only: no Qt, no windows, no benchmarks, so the build stays short.
$(ASAN_BUILD)/build.ninja: | deps
	cmake -S . -B $(ASAN_BUILD) -G $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug \
	  -DWEXPAN_SANITIZE=ON -DWEXPAN_UI=OFF -DWEXPAN_BENCH=OFF -DWEXPAN_WERROR=$(WERROR)

sanitize: deps $(ASAN_BUILD)/build.ninja
	$(SANITIZER_ENV) cmake --build $(ASAN_BUILD)
	cd $(ASAN_BUILD) && $(SANITIZER_ENV) $(CTEST)
	$(SKIPPED) $(ASAN_BUILD)/junit.xml

# The core again, with the other compiler: its warnings and its reading of
# the language differ from g++'s.
$(CLANG_BUILD)/build.ninja: | deps
	cmake -S . -B $(CLANG_BUILD) -G $(GENERATOR) -DCMAKE_CXX_COMPILER=$(CLANG_CXX) \
	  -DWEXPAN_UI=OFF -DWEXPAN_BENCH=OFF -DWEXPAN_WERROR=$(WERROR)

clang-test: deps $(CLANG_BUILD)/build.ninja
	cmake --build $(CLANG_BUILD)
	cd $(CLANG_BUILD) && $(CTEST)
	$(SKIPPED) $(CLANG_BUILD)/junit.xml

# Each fuzz target for a fixed number of inputs from a fixed seed (about a
# minute in all; see fuzz/CMakeLists.txt): the same inputs on every run.
$(FUZZ_BUILD)/build.ninja: | deps
	cmake -S . -B $(FUZZ_BUILD) -G $(GENERATOR) -DCMAKE_CXX_COMPILER=$(CLANG_CXX) \
	  -DWEXPAN_FUZZ=ON -DWEXPAN_TESTS=OFF -DWEXPAN_UI=OFF -DWEXPAN_BENCH=OFF -DWEXPAN_WERROR=$(WERROR)

fuzz-smoke: deps $(FUZZ_BUILD)/build.ninja
	cmake --build $(FUZZ_BUILD)
	cd $(FUZZ_BUILD) && ctest --output-on-failure --timeout 300

format-check: deps
	$(CLANG_FORMAT) --dry-run --Werror $(CXX_SOURCES)

format: deps
	$(CLANG_FORMAT) -i $(CXX_SOURCES)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(CLANG_BUILD) $(FUZZ_BUILD)
