# The two ways in: `make run` starts the program on the bundled Device Library,
# `make test` runs every test. Both install what a fresh Debian 12 lacks.

PACKAGES := g++ make cmake ninja-build qt6-base-dev libgtest-dev libgmock-dev \
            libbenchmark-dev libcli11-dev nlohmann-json3-dev libyaml-dev libsqlcipher-dev libssl-dev sqlcipher \
            clang libclang-rt-14-dev clang-format lirc lirc-compat-remotes xvfb xauth bc python3 time \
            desktop-file-utils lintian
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
JOBS := $(shell nproc 2>/dev/null || echo 2)
BUILD := build
RELEASE_BUILD := build-release
CLANG_BUILD := build-clang
ASAN_BUILD := build-asan
# CI sets WERROR=ON: every build then fails on a warning.
WERROR ?= OFF

FUZZ_BUILD := build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TIMEOUT ?= 5
FUZZ_RSS_MB ?= 2048
FUZZ_TARGETS := ProtocolReader DeviceReader Importers Writers Expression Expansion LirReader Decode Mode2Reader IrpReader

.PHONY: deps build run install deb test test-release test-clang test-asan format-check layers fuzz bench clean

deps:
	@missing=$$(for p in $(PACKAGES); do \
	    dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	    echo "Installing:" $$missing; \
	    $(SUDO) apt-get update -qq && \
	    $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing; \
	fi

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCORVALE_WERROR=$(WERROR)
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ] && [ -z "$$QT_QPA_PLATFORM" ]; then \
	    echo "No display found: start the program with 'xvfb-run make run' (or run it on a desktop)."; \
	else \
	    ./$(BUILD)/corvale; \
	fi

# `make install PREFIX=~/.local` (or DESTDIR=... for a staged install).
PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# The Debian package, in the build folder, with lintian's verdict.
deb: build
	cd $(BUILD) && cpack -G DEB
	lintian $(BUILD)/corvale_*.deb || true

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 300 -j $(JOBS)

# $(call build-and-test,FOLDER,CMAKE OPTIONS,TEST ENVIRONMENT): one more
# build of the same sources in its own folder, and every test on it.
define build-and-test
	cmake -S . -B $(1) -G Ninja -DCORVALE_WERROR=$(WERROR) $(2)
	cmake --build $(1) -j $(JOBS)
	cd $(1) && QT_QPA_PLATFORM=offscreen $(3) ctest --output-on-failure --timeout 300 -j $(JOBS)
endef

# The same tests as an optimised Release build, and built with clang.
test-release: deps
	$(call build-and-test,$(RELEASE_BUILD),-DCMAKE_BUILD_TYPE=Release)

test-clang: deps
	$(call build-and-test,$(CLANG_BUILD),-DCMAKE_CXX_COMPILER=clang++)

# The same tests built with AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan: deps
	$(call build-and-test,$(ASAN_BUILD),-DCORVALE_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug,UBSAN_OPTIONS=print_stacktrace=1)

# Every tracked source file is as clang-format leaves it ('clang-format -i FILE' fixes one).
format-check: deps
	git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror

# The signal layer (defs/, equation/, generate/, decode/) and the outputs include
# nothing from shell/.
SIGNAL_FOLDERS := defs equation generate decode
OUTPUT_FOLDERS := pronto slinke adi export formats
INCLUDES_SHELL := '^[[:space:]]*\#[[:space:]]*include[[:space:]]*["<]shell/'
layers:
	@if grep -rnE $(INCLUDES_SHELL) $(SIGNAL_FOLDERS); then \
	    echo "$(SIGNAL_FOLDERS) must not include shell/"; exit 1; fi
	@if grep -rnE $(INCLUDES_SHELL) $(OUTPUT_FOLDERS); then \
	    echo "$(OUTPUT_FOLDERS) must not include shell/"; exit 1; fi

# Speed figures for the README's performance section.
bench: build
	./$(BUILD)/corvale_bench
	./$(BUILD)/corvale_db_bench
	./$(BUILD)/corvale_import_bench
	bench/render_vs_irsimsend.sh $(BUILD)/corvale
	bench/export_vs_render.sh $(BUILD)/corvale
	bench/render_costs.sh $(BUILD)/corvale $(BUILD)/corvale_render_floor
	bench/window_vs_command.sh $(BUILD)
	bench/decode_vs_render.sh $(BUILD)/corvale
	bench/families_vs_nec1.sh $(BUILD)/corvale

# Each fuzz target for a bounded time; the library's own files and the
# regression inputs seed the corpus, and the text targets get the words of the
# definition files as a dictionary. An input that takes longer than
# FUZZ_TIMEOUT seconds or more than FUZZ_RSS_MB of memory fails like a crash.
# A failing input is left as crash-*, timeout-* or oom-* in the build folder:
# copy it to tests/fuzz/regressions/<corpus>/ so the tests replay it from then on.
fuzz: deps
	CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCORVALE_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DCORVALE_WERROR=$(WERROR)
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	for target in $(FUZZ_TARGETS); do \
	    corpus=$$(echo $$target | sed 's/Reader//;s/Importers/import/' | tr A-Z a-z); \
	    mkdir -p $(FUZZ_BUILD)/corpus/$$corpus; \
	    dict=-dict=$(CURDIR)/tests/fuzz/definitions.dict; \
	    case $$corpus in \
	        device) cp "Device Library"/*.dvc $(FUZZ_BUILD)/corpus/$$corpus/ ;; \
	        import|lir|writers|mode2) dict= ;; \
	        irp) dict=-dict=$(CURDIR)/tests/fuzz/irp.dict ;; \
	        *) cp "Device Library"/*.irp $(FUZZ_BUILD)/corpus/$$corpus/ ;; \
	    esac; \
	    cp tests/fuzz/regressions/$$corpus/* $(FUZZ_BUILD)/corpus/$$corpus/ 2>/dev/null || true; \
	    (cd $(FUZZ_BUILD) && ./fuzz_$$target -max_total_time=$(FUZZ_SECONDS) -max_len=4096 \
	        -timeout=$(FUZZ_TIMEOUT) -rss_limit_mb=$(FUZZ_RSS_MB) $$dict \
	        -print_final_stats=1 corpus/$$corpus > fuzz_$$target.log 2>&1); rc=$$?; \
	    tail -n 6 $(FUZZ_BUILD)/fuzz_$$target.log; \
	    [ $$rc -eq 0 ] || { echo "fuzz_$$target found a failing input"; exit $$rc; }; \
	done

clean:
	rm -rf $(BUILD) $(RELEASE_BUILD) $(CLANG_BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
