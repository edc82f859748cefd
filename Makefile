# make run: install what building and running need, build, start Orvista in the folder of
#           sample tests.
# make test: install that and the test tools, build, start the test services, run the whole
#            suite.
BUILD ?= build
CMAKE_FLAGS ?=

SANITIZE_BUILD ?= build-sanitize

.PHONY: all bootstrap bootstrap-test build run test test-sanitize bench fuzz clean

all: build

bootstrap:
	./scripts/bootstrap run

bootstrap-test:
	./scripts/bootstrap test

define configure-and-build
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
	cmake --build $(BUILD)
endef

build: bootstrap
	$(configure-and-build)

run: build
	./scripts/run-orvista $(BUILD)

test: bootstrap-test
	$(configure-and-build)
	./scripts/test-services
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j$$(nproc)

# The whole suite once more, built by clang with AddressSanitizer and
# UndefinedBehaviorSanitizer. The benchmarks are built too, so that one build shows what clang
# makes of the whole tree; the fuzzing pass (sanitized already) and the package check are
# left out of the run.
test-sanitize: bootstrap-test
	cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
		-DCMAKE_CXX_COMPILER=clang++ -DORVISTA_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build $(SANITIZE_BUILD)
	./scripts/test-services
	cd $(SANITIZE_BUILD) && QT_QPA_PLATFORM=offscreen \
		ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 \
		UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --output-on-failure -j$$(nproc) -LE 'fuzz|package'

# Speed and memory against their floors (start-up, memory, a press, a pick); takes minutes.
bench:
	./scripts/bench $(BUILD)

# The fuzz targets from random seeds, FUZZ_SECONDS each (default 600); what they find is kept
# in fuzz/corpus/<target>/ to be committed with the mend.
fuzz: bootstrap-test
	./scripts/fuzz-smoke --random $(BUILD)/fuzz

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD)
