"""The Debian package of a release build: exactly the installed files, a valid
desktop entry, the shipped update settings in the packaged binary, and
package dependencies that cover every library the binary loads."""
import argparse
import pathlib
import re
import struct
import subprocess
import sys
import tempfile
import unittest

ARGS = None
IDENTIFIER = "com.velmorika.posdesktop"


def run(*argv, **kwargs):
    return subprocess.run(argv, capture_output=True, text=True, check=True, timeout=300,
                          **kwargs).stdout


def cache_value(build, name):
    text = (pathlib.Path(build) / "CMakeCache.txt").read_text()
    match = re.search(rf"^{name}:\w+=(.*)$", text, re.M)
    return match.group(1) if match else None


def icon_sides():
    """The sizes of the images in icons/icon.ico, from its directory."""
    data = (pathlib.Path(ARGS.source) / "icons/icon.ico").read_bytes()
    count = struct.unpack_from("<H", data, 4)[0]
    return sorted({data[6 + 16 * i] or 256 for i in range(count)})


def expected_files(prefix):
    files = {f"{prefix}bin/velmorika-pos",
             f"{prefix}share/applications/{IDENTIFIER}.desktop"}
    files |= {f"{prefix}share/icons/hicolor/{n}x{n}/apps/{IDENTIFIER}.png" for n in icon_sides()}
    return files


def depends_names(depends):
    """Every package name a Depends field names, alternatives included."""
    return {alt.split("(")[0].split(":")[0].strip()
            for clause in depends.split(",") for alt in clause.split("|")} - {""}


class ReleasePackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        debs = list((pathlib.Path(ARGS.release_build) / "package").glob("*.deb"))
        assert len(debs) == 1, f"expected one package, found {debs}"
        cls.deb = debs[0]
        cls.root = pathlib.Path(tempfile.mkdtemp(prefix="velmorika-deb-"))
        run("dpkg-deb", "-x", str(cls.deb), str(cls.root))
        cls.binary = cls.root / "usr/bin/velmorika-pos"
        cls.version = cache_value(ARGS.release_build, "CMAKE_PROJECT_VERSION")

    @classmethod
    def tearDownClass(cls):
        subprocess.run(["rm", "-rf", str(cls.root)])

    def field(self, name):
        return run("dpkg-deb", "-f", str(self.deb), name).strip()

    def test_holds_exactly_the_installed_files(self):
        listing = [line.split()[-1].removeprefix("./")
                   for line in run("dpkg-deb", "-c", str(self.deb)).splitlines()]
        files = {p for p in listing if not p.endswith("/")}
        self.assertEqual(files, expected_files("usr/"))
        # Only the folders that hold those files.
        folders = {p.rstrip("/") for p in listing if p.endswith("/")} - {""}
        parents = {str(parent) for f in files for parent in pathlib.PurePath(f).parents}
        self.assertEqual(folders - parents, set())
        # No maintainer scripts: the control part is the fields and the checksums.
        with tempfile.TemporaryDirectory() as control:
            run("dpkg-deb", "-e", str(self.deb), control)
            self.assertEqual(sorted(p.name for p in pathlib.Path(control).iterdir()),
                             ["control", "md5sums"])

    def test_control_fields(self):
        self.assertEqual(self.deb.name, f"velmorika-pos_{self.version}_"
                         f"{run('dpkg', '--print-architecture').strip()}.deb")
        self.assertEqual(self.field("Package"), "velmorika-pos")
        self.assertEqual(self.field("Version"), self.version)
        self.assertRegex(self.version, r"^\d+\.\d+\.\d+$")

    def test_cmake_install_puts_the_same_files(self):
        with tempfile.TemporaryDirectory(prefix="velmorika-install-") as prefix:
            run("cmake", "--install", ARGS.release_build, "--prefix", prefix)
            installed = {str(p.relative_to(prefix)) for p in pathlib.Path(prefix).rglob("*")
                         if not p.is_dir()}
            self.assertEqual(installed, expected_files(""))

    def test_desktop_entry(self):
        entry = self.root / f"usr/share/applications/{IDENTIFIER}.desktop"
        result = subprocess.run(["desktop-file-validate", str(entry)],
                                capture_output=True, text=True, timeout=60)
        self.assertEqual((result.returncode, result.stdout + result.stderr), (0, ""))
        fields = dict(line.split("=", 1) for line in entry.read_text().splitlines()
                      if "=" in line)
        self.assertEqual(fields["Name"], "Velmorika POS")
        self.assertEqual(fields["Exec"], "velmorika-pos")
        self.assertEqual(fields["Icon"], IDENTIFIER)
        self.assertIn("Finance", fields["Categories"].split(";"))

    def test_binary_carries_the_shipped_update_settings(self):
        shipped_key = (pathlib.Path(ARGS.source) / "config/updater.pub").read_text().strip()
        test_key = (pathlib.Path(ARGS.source) /
                    "tests/fixtures/updater/test.pub.b64").read_text().strip()
        dev_endpoint = cache_value(ARGS.dev_build, "VELMORIKA_UPDATER_ENDPOINT")
        # The same search finds the development build's settings in its binary.
        dev_binary = (pathlib.Path(ARGS.dev_build) / "velmorika-pos").read_bytes()
        self.assertTrue(holds(dev_binary, test_key), "development binary: no test key")
        self.assertTrue(holds(dev_binary, dev_endpoint), "development binary: no endpoint")

        packaged = self.binary.read_bytes()
        self.assertTrue(holds(packaged, shipped_key), "packaged binary: no shipped key")
        self.assertTrue(holds(packaged, "https://cdn.velmorika.com/applications/desktop/latest.json"),
                        "packaged binary: no shipped endpoint")
        self.assertFalse(holds(packaged, test_key), "packaged binary: test key")
        self.assertFalse(holds(packaged, dev_endpoint), "packaged binary: loopback endpoint")

    def test_depends_cover_every_needed_library(self):
        needed = re.findall(r"^\s*NEEDED\s+(\S+)$", run("objdump", "-p", str(self.binary)), re.M)
        self.assertTrue(needed)
        resolved = dict(re.findall(r"^\s*(\S+) => (/\S+)", run("ldd", str(self.binary)), re.M))
        depends = depends_names(self.field("Depends"))
        for library in needed:
            with self.subTest(library):
                self.assertIn(library, resolved)
                self.assertIn(owning_package(resolved[library]), depends)


def holds(binary, text):
    """Whether an executable holds the text as a C string of its own."""
    return text.encode() + b"\0" in binary


def owning_package(path):
    """The installed package that holds a library, trying both spellings a
    merged /usr gives its path."""
    real = str(pathlib.Path(path).resolve())
    candidates = []
    for p in (path, real):
        candidates += [p, p[4:] if p.startswith("/usr/") else "/usr" + p]
    for candidate in candidates:
        result = subprocess.run(["dpkg", "-S", candidate], capture_output=True, text=True)
        if result.returncode == 0:
            return result.stdout.split(":")[0]
    return None


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--release-build", required=True)
    parser.add_argument("--dev-build", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)
