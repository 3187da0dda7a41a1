# ZEVA suite. `make test` and `make demo` install what is missing first.
PRESETS := native native-asan win

.PHONY: all deps build test demo dist clean $(PRESETS)

all: build

deps:
	@scripts/setup-deps

build: deps $(PRESETS)

$(PRESETS):
	@cmake --preset $@ >/dev/null
	@cmake --build --preset $@ -j $$(nproc)

test: build
	@scripts/run-tests

demo: build
	@scripts/demo

# build/dist/ZEVA-<version>-setup.exe and -portable.zip for dist/service.ini.
dist: build
	@scripts/dist

clean:
	@scripts/wine-stop
	rm -rf build
