# make run [ARGS='...']   build and start Wexpan
# make test               build and run every test
# make sanitize           build the core's tests with AddressSanitizer and
#                         UndefinedBehaviorSanitizer in build-asan/ and run them
# make format-check       check every C++ source against .clang-format
# make format             reformat every C++ source in place
# make package            build the Debian package, build/wexpan_VERSION_ARCH.deb
# Each installs the Debian packages that are missing first.

BUILD      := build
ASAN_BUILD := build-asan
GENERATOR  := Ninja
# Packages to build, to test (the window tests run under Xvfb, the install
# test validates the desktop entry), to look, and to make and check the
# Debian package (dpkg-shlibdeps reads its dependencies, file finds its
# programs, xmllint reads its AppStream data).
PACKAGES := cmake ninja-build g++ qt6-base-dev libgtest-dev \
            xvfb xauth xdotool imagemagick perl \
            clang-format-14 desktop-file-utils \
            dpkg-dev file lintian appstream libxml2-utils
SUDO     := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
WERROR   := $(if $(CI),ON,OFF)
# One version of clang-format: another one formats some lines differently.
CLANG_FORMAT := clang-format-14
CXX_SOURCES   = $(shell find src tests bench fuzz -name '*.cpp' -o -name '*.h' | sort)
# A finding ends the test with a stack trace.
SANITIZER_ENV := ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 \
                 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

.PHONY: all run test build deps configure sanitize format-check format package clean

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
	cd $(BUILD) && ctest --output-on-failure --timeout 300

# CPack's DEB generator, from the build in $(BUILD): the package lands beside it.
package: configure
	cmake --build $(BUILD) --target package

# The core only: no Qt, no windows, no benchmarks, so the build stays short.
$(ASAN_BUILD)/build.ninja: | deps
	cmake -S . -B $(ASAN_BUILD) -G $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug \
	  -DWEXPAN_SANITIZE=ON -DWEXPAN_UI=OFF -DWEXPAN_BENCH=OFF -DWEXPAN_WERROR=$(WERROR)

sanitize: deps $(ASAN_BUILD)/build.ninja
	$(SANITIZER_ENV) cmake --build $(ASAN_BUILD)
	cd $(ASAN_BUILD) && $(SANITIZER_ENV) ctest --output-on-failure --timeout 300

format-check: deps
	$(CLANG_FORMAT) --dry-run --Werror $(CXX_SOURCES)

format: deps
	$(CLANG_FORMAT) -i $(CXX_SOURCES)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
