# make run: install what is missing, build, start Orvista in the folder of sample tests.
# make test: install what is missing, build, start the test services, run the whole suite.
BUILD ?= build
CMAKE_FLAGS ?=

SANITIZE_BUILD ?= build-sanitize

.PHONY: all bootstrap build run test test-sanitize bench clean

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

# The whole suite once more, built with AddressSanitizer and UndefinedBehaviorSanitizer
# (the fuzzing pass already runs sanitized, so it is left out here).
test-sanitize: bootstrap
	cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVISTA_SANITIZE=ON \
		-DORVISTA_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(SANITIZE_BUILD)
	./scripts/test-services
	cd $(SANITIZE_BUILD) && QT_QPA_PLATFORM=offscreen \
		ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 \
		UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --output-on-failure -j$$(nproc) -LE fuzz

# Speed and memory against their floors (start-up, memory, a press, a pick); takes minutes.
bench: build
	./scripts/bench $(BUILD)

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD)
