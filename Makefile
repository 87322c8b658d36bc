# Thin wrapper over CMake.
#   make test  - install what the tests need, then build and run everything:
#                the sanitizer build's tests, the fuzz targets for a bounded
#                time, and last the tests of the normal build
#   make run   - build and run the program on the bundled sample
#   make bench - build and run the benchmarks
BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
FUZZ_SECONDS ?= 20
CTEST = ctest --output-on-failure -j $(JOBS) --timeout 1200

.PHONY: all build build-asan test test-asan fuzz run bench setup clean

all: build

setup:
	@bash tools/setup-deps.sh

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

$(ASAN_BUILD)/CMakeCache.txt:
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DZEPHRANOL_SANITIZE=ON -DZEPHRANOL_BENCH=OFF

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

build-asan: $(ASAN_BUILD)/CMakeCache.txt
	cmake --build $(ASAN_BUILD) -j $(JOBS)

# The whole suite again with AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan: setup build-asan
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 $(CTEST)

fuzz: setup
	FUZZ_SECONDS=$(FUZZ_SECONDS) bash tools/fuzz.sh

test: setup test-asan fuzz build
	cd $(BUILD) && $(CTEST)

run: setup $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target zephranol
	@bash tools/run-sample.sh $(BUILD)

bench: build
	@for b in $(BUILD)/bench/*_bench; do echo "== $$b"; $$b; done

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) build-fuzz
