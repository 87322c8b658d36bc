# Thin wrapper over CMake.
#   make run   - build the program and run it on the bundled sample; asks for
#                a C++20 compiler, CMake and python3 only
#   make test  - install what the tests need, build the program with its tests
#                and benchmarks, and run every test
#   make check - the contributors' checks that CI runs after make test: the
#                suite built with AddressSanitizer and UndefinedBehaviorSanitizer,
#                the tests of the worker threads built with ThreadSanitizer,
#                the fuzz targets for a bounded time (one per core), a Release
#                build with clang++ (the test build is g++'s)
#   make bench - build and run the benchmarks
BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
FUZZ_SECONDS ?= 20
# The test build is g++'s; the Release check builds with the other compiler.
RELEASE_COMPILERS ?= clang++
CTEST = ctest --output-on-failure -j $(JOBS) --timeout 1200
# A build folder keeps the generator it was made with; a new one uses Ninja
# where it is installed (the test setup installs it, make run does without).
generator = $(if $(wildcard $(1)/CMakeCache.txt),,$(if $(shell command -v ninja),-G Ninja))
configure = cmake -S . -B $(1) $(call generator,$(1)) $(2)
TEST_OPTIONS = -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DZEPHRANOL_BENCH=ON \
  -DZEPHRANOL_WERROR=ON -DZEPHRANOL_TEST_CODE_FLAGS=-O0
TSAN_BUILD ?= build-tsan
# The checks make check runs.
CHECKS = check-asan check-tsan fuzz $(addprefix check-release-,$(RELEASE_COMPILERS))

.PHONY: all program build test check check-asan check-tsan fuzz run bench setup setup-build setup-check clean

all: program

setup-build:
	@bash tools/setup-deps.sh build

setup:
	@bash tools/setup-deps.sh test

setup-check:
	@bash tools/setup-deps.sh check

# The program alone: a new build folder is configured without the tests and
# benchmarks, so that neither GoogleTest nor Google Benchmark is needed.
program: setup-build
	@test -f $(BUILD)/CMakeCache.txt || $(call configure,$(BUILD),-DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DBUILD_TESTING=OFF -DZEPHRANOL_BENCH=OFF)
	cmake --build $(BUILD) -j $(JOBS) --target zephranol

run: program
	@bash tools/run-sample.sh $(BUILD)

build: setup
	$(call configure,$(BUILD),$(TEST_OPTIONS))
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && $(CTEST)

check: $(CHECKS)

# The whole suite again with AddressSanitizer and UndefinedBehaviorSanitizer
# (the test programs' own code unoptimised, as in the test build: what they
# exercise is the libraries, which keep -O2);
# what Graphviz and the font libraries keep for the life of the process is
# not reported as a leak.
check-asan: setup
	$(call configure,$(ASAN_BUILD),-DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEPHRANOL_SANITIZE=ON \
	  -DZEPHRANOL_BENCH=OFF -DZEPHRANOL_WERROR=ON -DZEPHRANOL_TEST_CODE_FLAGS=-O0)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tools/lsan-suppressions.txt:print_suppressions=0 $(CTEST)

# The tests that run worker threads, built with ThreadSanitizer: the unit
# tests of the divergence pairs, the revision search, the pool and its two
# shapes (ordered work, the parallel loop), and the whole runs on 1, 2 and 7
# threads. Only what they need is built.
check-tsan: setup
	$(call configure,$(TSAN_BUILD),-DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEPHRANOL_SANITIZE_THREAD=ON \
	  -DZEPHRANOL_BENCH=OFF -DZEPHRANOL_WERROR=ON)
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target zephranol divergence_tests network_tests \
	  core_tests
	cd $(TSAN_BUILD) && TSAN_OPTIONS=halt_on_error=1 $(CTEST) -R '^e2e\.threads_test\.' \
	  && TSAN_OPTIONS=halt_on_error=1 ./divergence_tests \
	  && TSAN_OPTIONS=halt_on_error=1 ./network_tests --gtest_filter='PathRevision*' \
	  && TSAN_OPTIONS=halt_on_error=1 ./core_tests --gtest_filter='*OrderedWork*:*BlockQueue*:*ParallelLoop*'

fuzz: setup-check
	FUZZ_SECONDS=$(FUZZ_SECONDS) bash tools/fuzz.sh

# Everything built at full optimisation, where compilers warn of more, with
# the unit tests run on it; the end-to-end tests run on the test build.
check-release-%: setup-check
	$(call configure,build-release-$*,-DCMAKE_CXX_COMPILER=$* -DCMAKE_BUILD_TYPE=Release \
	  -DBUILD_TESTING=ON -DZEPHRANOL_BENCH=ON -DZEPHRANOL_WERROR=ON)
	cmake --build build-release-$* -j $(JOBS)
	cd build-release-$* && $(CTEST) -E '^e2e\.'

bench: build
	@for b in $(BUILD)/bench/*_bench; do echo "== $$b"; $$b; done
	@echo "== bench/cancel_latency.py"; ZEPHRANOL_BINARY=$(BUILD)/zephranol python3 bench/cancel_latency.py

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) build-fuzz $(addprefix build-release-,$(RELEASE_COMPILERS))
