BUILD ?= build
GENERATOR ?= Ninja

.PHONY: all deps configure build run test bench package clean

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G $(GENERATOR) >/dev/null

build: configure
	@cmake --build $(BUILD)

run: build
	@$(BUILD)/game/gyrovant

test: build
	@cd $(BUILD) && ctest --output-on-failure

bench: build
	@$(BUILD)/bench/gyrovant_bench --benchmark_filter='RenderSpinningWheel|PaintMainWindow'
	@bash bench/startup.sh $(BUILD)
	@bash bench/spin-cost.sh $(BUILD)
	@bash bench/click-cost.sh $(BUILD)

# The Debian package, in $(BUILD)/.
package: build
	@cd $(BUILD) && cpack -G DEB

clean:
	@rm -rf $(BUILD)
