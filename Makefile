# make run [ARGS='...']   build and start Wexpan
# make test               build and run every test
# Both install the Debian packages that are missing first.

BUILD    := build
GENERATOR := Ninja
# Packages to build, to test (the window tests run under Xvfb) and to look.
PACKAGES := cmake ninja-build g++ qt6-base-dev libgtest-dev \
            xvfb xauth xdotool imagemagick perl
SUDO     := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
WERROR   := $(if $(CI),ON,OFF)

.PHONY: all run test build deps configure clean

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

clean:
	rm -rf $(BUILD)
