# DISKLORE: the two commands of the README, and a few more.
#   make          build the release program (build/release/disklore)
#   make run      build it and start it (make run-fresh: with new sample diskettes)
#   make test     install what the tests need, build the ci preset, run every test
#   make install  put disklore, disklore-export, disklore-find, disklore-diff and the archive helper
#                 disklore-unpack into $(DESTDIR)$(PREFIX)/bin (disklore finds the helper beside itself), their man
#                 pages into $(DESTDIR)$(PREFIX)/share/man/man1 and the README into
#                 $(DESTDIR)$(PREFIX)/share/doc/disklore; make uninstall takes them away again
#                 (give both the same DESTDIR and PREFIX)

PREFIX ?= /usr/local
DOCDIR := $(DESTDIR)$(PREFIX)/share/doc/disklore
# Where make install takes the programs from (the release build; the tests
# install the programs they built).
PROGRAM_DIR := build/release
# The man pages' own test renders them with groff and man.
TEST_PACKAGES_DOCS := groff-base man-db
BINDIR := $(DESTDIR)$(PREFIX)/bin
MAN1DIR := $(DESTDIR)$(PREFIX)/share/man/man1
PROGRAMS := disklore disklore-export disklore-find disklore-diff disklore-unpack
# The programs a user runs, each with its man page (the helper is started by disklore alone).
MANPAGES := disklore disklore-export disklore-find disklore-diff
TEST_PACKAGES := cmake ninja-build g++ clang clang-format clang-tidy libgtest-dev libvterm-dev pkg-config python3 \
                 mtools dosfstools faketime genisoimage libclang-rt-14-dev qemu-utils fdisk \
                 libdsk-utils zip gzip default-jdk-headless libjlha-java \
                 unzip arj jlha-utils p7zip-full gcab tar arc bchunk mdf2iso nrg2iso mame-tools xz-utils bzip2 \
                 rhash
# What the program itself is built with, beyond the compiler: zlib inflates
# gzip files, ZIP members and the compressed clusters of virtual disks;
# libarchive, in the helper disklore-unpack alone, reads the 7z, RAR, CAB and tar archives of a drive;
# the headers of liblzma, libFLAC and libbz2, which decode CHD images' hunks and
# unpack xz and bzip2 images, of the crypto library (libssl-dev), which gives the
# MD5 and SHA-1 of "checksums", and of expat, which reads the XML DATs of
# disklore-find (each library opened when first needed).
BUILD_PACKAGES := cmake ninja-build g++ zlib1g-dev libarchive-dev liblzma-dev libflac-dev libbz2-dev \
                  libssl-dev libexpat1-dev
# What make bench measures against beyond the test tools: ripgrep for the
# find, valgrind for the instruction counts.
BENCH_PACKAGES := ripgrep valgrind

.PHONY: all release run run-fresh test deps build-deps format format-check install uninstall fuzz bench clean

all: release

release: build-deps
	cmake --preset release >/dev/null
	cmake --build --preset release

run: release
	./tools/run-sample.sh build/release/disklore

run-fresh: release
	rm -rf build/sample-run
	./tools/run-sample.sh build/release/disklore

# install-missing WHAT PACKAGES...: installs the Debian packages that are
# missing (as root), or names the one apt-get line that would.
define install-missing
	@missing=""; for p in $(2); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "Installing:$$missing"; \
	    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing; \
	  else \
	    echo "$(1) these Debian packages; install them with:"; \
	    echo "  sudo apt-get install$$missing"; exit 1; \
	  fi; \
	fi
endef

build-deps:
	$(call install-missing,Building the program needs,$(BUILD_PACKAGES))

deps:
	$(call install-missing,The tests need,$(BUILD_PACKAGES) $(TEST_PACKAGES) $(TEST_PACKAGES_DOCS))

test: deps
	cmake --preset ci >/dev/null
	cmake --build --preset ci
	ctest --preset ci

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

format-check:
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

install: release
	install -d $(BINDIR) $(MAN1DIR) $(DOCDIR)
	for p in $(PROGRAMS); do install -m 755 $(PROGRAM_DIR)/$$p $(BINDIR)/$$p || exit 1; done
	for p in $(MANPAGES); do install -m 644 man/$$p.1 $(MAN1DIR)/$$p.1 || exit 1; done
	install -m 644 README.md $(DOCDIR)/README.md

uninstall:
	for p in $(PROGRAMS); do rm -f $(BINDIR)/$$p; done
	for p in $(MANPAGES); do rm -f $(MAN1DIR)/$$p.1; done
	rm -f $(DOCDIR)/README.md
	[ ! -d $(DOCDIR) ] || rmdir --ignore-fail-on-non-empty $(DOCDIR)

fuzz:
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz

bench:
	$(call install-missing,The benchmarks need,$(BUILD_PACKAGES) $(TEST_PACKAGES) $(BENCH_PACKAGES))
	cmake --preset bench >/dev/null
	cmake --build --preset bench --target bench

clean:
	rm -rf build
