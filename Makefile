BUILD ?= build
GENERATOR ?= Ninja
# Instrumented builds live in folders of their own, so each is built once and then updated.
SANITIZE_BUILD ?= build-sanitize
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
SANITIZER_ENV = ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp:print_suppressions=0 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

.PHONY: all deps configure build run test bench package clean sanitize fuzz

all: build

# Which packages deps installs: run (building and playing), package, or test (every tool).
DEPS ?= run
deps:
	@bash scripts/install-deps.sh $(DEPS)

# Extra cache settings for the configure step; make test turns warnings into errors.
CMAKE_FLAGS ?=

configure: deps
	@cmake -S . -B $(BUILD) -G $(GENERATOR) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD)

run: build
	@$(BUILD)/game/gyrovant

test: DEPS = test
test: CMAKE_FLAGS += -DGYROVANT_WERROR=ON -DBUILD_TESTING=ON
test: build
	@cd $(BUILD) && ctest --output-on-failure --no-tests=error

bench: DEPS = test
bench: build
	@$(BUILD)/bench/gyrovant_bench --benchmark_filter='RenderSpinningWheel|PaintMainWindow'
	@bash bench/startup.sh $(BUILD)
	@bash bench/spin-cost.sh $(BUILD)
	@bash bench/click-cost.sh $(BUILD)

# The Debian package, in $(BUILD)/.
package: DEPS = package
package: build
	@cd $(BUILD) && cpack -G DEB

# Every test, built with AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize: DEPS = test
sanitize: deps
	@cmake -S . -B $(SANITIZE_BUILD) -G $(GENERATOR) -DGYROVANT_SANITIZE=ON -DGYROVANT_WERROR=ON >/dev/null
	@cmake --build $(SANITIZE_BUILD)
	@cd $(SANITIZE_BUILD) && $(SANITIZER_ENV) ctest --output-on-failure

# Each fuzz target under libFuzzer for FUZZ_SECONDS, starting from its corpus in fuzz/corpus.
fuzz: DEPS = test
fuzz: deps
	@CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G $(GENERATOR) -DGYROVANT_FUZZ=ON -DGYROVANT_WERROR=ON \
		-DBUILD_TESTING=OFF >/dev/null
	@cmake --build $(FUZZ_BUILD) --target gyrovant_fuzzers
	@$(SANITIZER_ENV) bash scripts/fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

clean:
	@rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD)
