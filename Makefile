# make run: install what is missing, build, start Orvista in the folder of sample tests.
# make test: install what is missing, build, start the test services, run the whole suite.
BUILD ?= build
CMAKE_FLAGS ?=

.PHONY: all bootstrap build run test clean

all: build

bootstrap:
	./scripts/bootstrap

build: bootstrap
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
	cmake --build $(BUILD)

run: build
	./scripts/run-orvista $(BUILD)

test: build
	./scripts/test-services
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j$$(nproc)

clean:
	rm -rf $(BUILD)
