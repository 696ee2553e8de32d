# Two entry points for a fresh Debian 12 machine (run as root, or with sudo):
#   make run   installs what is missing, builds, opens the bundled sample
#   make test  installs what is missing, builds with the sanitizers, runs all tests
.PHONY: run test deps build-run build-test clean

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
RUN_DIR  := build/run
# The bundled sample opens at start when samples/ holds one.
SAMPLE   := $(firstword $(wildcard samples/*.raf))
TEST_DIR := build/test
# Warnings in src/ are errors under CI (CI=true, as .ci/run sets it).
WERROR   ?= $(if $(filter true,$(CI)),ON,OFF)

deps:
	@bash scripts/install-deps.sh

build-run: deps
	@cmake -S . -B $(RUN_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORN_BUILD_TESTS=OFF >/dev/null
	@cmake --build $(RUN_DIR) -j $(JOBS)

run: build-run
	@$(RUN_DIR)/src/app/vorn $(SAMPLE) $(ARGS)

build-test: deps
	@cmake -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=Debug -DVORN_SANITIZE=ON -DVORN_BUILD_BENCH=OFF -DVORN_WERROR=$(WERROR) >/dev/null
	@cmake --build $(TEST_DIR) -j $(JOBS)
	@# The end-to-end tests run the optimised program too, under the C library's heap checks.
	@cmake -S . -B $(RUN_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORN_BUILD_TESTS=OFF -DVORN_WERROR=$(WERROR) >/dev/null
	@cmake --build $(RUN_DIR) -j $(JOBS) --target vorn

test: build-test
	@bash scripts/run-tests.sh $(TEST_DIR) $(JOBS) $(RUN_DIR)/src/app/vorn

clean:
	@rm -rf build
