# Two entry points: `make run` builds and starts Quillbox, `make test` builds and runs every test.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: deps build run test screenshot bench sanitize fuzz deb deb-check windows windows-test clean

deps:
	@scripts/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@scripts/run.sh $(CURDIR)/$(BUILD)/src/quillbox

test: build
	@cd $(BUILD) && ../scripts/with-xvfb.sh ctest --output-on-failure -j $(JOBS)

screenshot: build
	@scripts/screenshot.sh $(BUILD)/src/quillbox quillbox-screenshot.png

bench: build
	@for b in $(BUILD)/bench/bench_*; do [ -f "$$b" ] && [ -x "$$b" ] || continue; echo "== $$b"; $$b; done
	@echo "== start-up"; bench/startup.sh $(BUILD)
	@echo "== idle"; scripts/with-xvfb.sh bench/idle_cpu.sh $(BUILD)
	@echo "== AltGr paste"; scripts/with-xvfb.sh bench/altgr_paste.sh $(BUILD)
	@echo "== start-up with big sets and many sets (up to 110 MiB of temporary files)"; \
	  scripts/with-xvfb.sh bench/bigdata.sh $(BUILD)

# A Debian package of what `cmake --install` installs, in $(DEB_BUILD)/: a build folder of its own
# that builds only what the package holds (no tests, no benchmarks).
DEB_BUILD ?= build-deb
deb: deps
	@cmake -S . -B $(DEB_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLBOX_TESTS=OFF \
	  -DQUILLBOX_BENCH=OFF -DQUILLBOX_SANITIZE=OFF -DQUILLBOX_FUZZ=OFF >/dev/null
	@cmake --build $(DEB_BUILD) -j $(JOBS)
	@cd $(DEB_BUILD) && cpack -G DEB

# The package checked by lintian, installed on this machine, started, and its desktop entry and
# metainfo validated.
deb-check: deb
	@scripts/check-deb.sh $(DEB_BUILD)

# The tests again, built with address and undefined-behaviour sanitizers.
sanitize: deps
	@cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DQUILLBOX_SANITIZE=ON -DQUILLBOX_BENCH=OFF >/dev/null
	@cmake --build build-sanitize -j $(JOBS)
	@cd build-sanitize && ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp \
	  UBSAN_OPTIONS=print_stacktrace=1 ../scripts/with-xvfb.sh ctest --output-on-failure -j $(JOBS)

# Each fuzz harness for a bounded time, from the seeds in tests/fuzz/corpus (new finds go to a
# scratch folder, crashes to build-fuzz/artifacts/).
FUZZ_SECONDS ?= 60
FUZZERS = snippet_reader settings_reader placeholders
fuzz: deps
	@cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
	  -DCMAKE_CXX_COMPILER=clang++ -DQUILLBOX_FUZZ=ON -DQUILLBOX_BENCH=OFF >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target $(addprefix fuzz_,$(FUZZERS))
	@mkdir -p build-fuzz/artifacts
	@set -e; for f in $(FUZZERS); do \
	  echo "== fuzz_$$f ($(FUZZ_SECONDS) s)"; \
	  scratch=$$(mktemp -d); \
	  status=0; ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp \
	  UBSAN_OPTIONS=print_stacktrace=1 build-fuzz/tests/fuzz/fuzz_$$f -max_total_time=$(FUZZ_SECONDS) \
	    -timeout=20 -rss_limit_mb=2048 -max_len=16384 -print_final_stats=1 \
	    -artifact_prefix=build-fuzz/artifacts/$$f- $$scratch tests/fuzz/corpus/$$f \
	    >build-fuzz/fuzz_$$f.log 2>&1 || status=$$?; \
	  rm -rf $$scratch; tail -n 12 build-fuzz/fuzz_$$f.log; [ $$status -eq 0 ] || exit $$status; \
	done

# Quillbox for 64-bit Windows, cross-built with mingw-w64 against Qt for Windows (made ready in a
# cache folder by scripts/build-qt-windows.sh), with the user guides of the native build; packed
# as $(WIN_BUILD)/quillbox-VERSION-windows-x64.zip and quillbox-VERSION-setup.exe.
WIN_BUILD ?= build-windows
windows: build
	@qt=$$(scripts/build-qt-windows.sh) && \
	  cmake -S . -B $(WIN_BUILD) -DCMAKE_BUILD_TYPE=Release \
	    -DCMAKE_TOOLCHAIN_FILE=$$qt/lib/cmake/Qt6/qt.toolchain.cmake \
	    -DQT_CHAINLOAD_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64-x86_64.cmake \
	    -DQUILLBOX_HELP_PDF_DIR=$(CURDIR)/$(BUILD)/help -DQUILLBOX_BENCH=OFF >/dev/null
	@cmake --build $(WIN_BUILD) -j $(JOBS)
	@scripts/package-windows.sh $(WIN_BUILD)

# The Windows build's tests under Wine: the unit tests that need no X11, then the real program
# from the zip with Wine's Notepad.
windows-test: windows
	@cd $(WIN_BUILD) && ../scripts/with-xvfb.sh ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD) $(DEB_BUILD) build-sanitize build-fuzz $(WIN_BUILD)
