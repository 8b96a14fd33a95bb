"""A release configuration refuses update settings a till must never trust,
at configure time and with a message that says why; a development build
refuses to install."""
import argparse
import base64
import pathlib
import subprocess
import sys
import tempfile
import unittest

ARGS = None


def configure_release(build_dir, *defines):
    return subprocess.run(
        ["cmake", "-S", ARGS.source, "--preset", "release", "-B", str(build_dir), *defines],
        capture_output=True, text=True, timeout=120)


class ReleaseConfigureRefusals(unittest.TestCase):
    def setUp(self):
        self.tmp = pathlib.Path(tempfile.mkdtemp(prefix="velmorika-release-refusal-"))
        self.addCleanup(subprocess.run, ["rm", "-rf", str(self.tmp)])

    def assert_refused(self, defines, message):
        result = configure_release(self.tmp / "build", *defines)
        self.assertNotEqual(result.returncode, 0, result.stdout)
        # CMake wraps messages; compare with the line breaks folded.
        self.assertIn(message, " ".join(result.stderr.split()))

    def test_update_keys_a_release_refuses(self):
        fixtures = pathlib.Path(ARGS.source) / "tests/fixtures/updater"
        key_line = (fixtures / "test.pub").read_text().splitlines()[1]
        renamed = self.tmp / "renamed.pub.b64"
        renamed.write_text(base64.b64encode(
            f"untrusted comment: minisign public key 0000000000000000\n{key_line}\n"
            .encode()).decode())
        garbage = self.tmp / "garbage.b64"
        garbage.write_text("not a key\n")
        cases = [
            ("the test key", fixtures / "test.pub.b64",
             "refuses the update key in {}: it is the test key"),
            ("the test key under another comment", renamed,
             "refuses the update key in {}: it is the test key"),
            ("a file that is not a key", garbage,
             "The update key file {} does not hold the Base64 of a minisign public-key file"),
            ("a missing file", self.tmp / "missing.pub",
             "The update key file {} does not exist"),
        ]
        for name, key_file, message in cases:
            with self.subTest(name):
                self.assert_refused([f"-DVELMORIKA_UPDATER_PUBKEY_FILE={key_file}"],
                                    message.format(key_file))

    def test_update_endpoints_a_release_refuses(self):
        path = "/applications/desktop/latest.json"
        cases = [
            (f"http://127.0.0.1:47615{path}", "it is not an https:// URL"),
            (f"http://cdn.velmorika.com{path}", "it is not an https:// URL"),
            (f"https://127.0.0.1:47615{path}", 'its host "127.0.0.1" is not a plain DNS host name'),
            (f"https://localhost{path}", 'its host "localhost" is loopback'),
            (f"https://updates.localhost{path}", 'its host "updates.localhost" is loopback'),
            (f"https://LOCALHOST.{path}", 'its host "localhost." is not a plain DNS host name'),
            (f"https://[::1]{path}", 'its host "[::1]" is not a plain DNS host name'),
            (f"https://2130706433{path}", 'its host "2130706433" is not a plain DNS host name'),
            (f"https://0x7f.1{path}", 'its host "0x7f.1" is not a plain DNS host name'),
            (f"https://%6cocalhost{path}", 'its host "%6cocalhost" is not a plain DNS host name'),
            (f"https://cdn.velmorika.com@127.0.0.1{path}", "it carries credentials"),
            ("https://cdn.velmorika.com/applications/desktop/latest .json",
             "it holds spaces, control or non-ASCII"),
            (f"https://\uff4c\uff4f\uff43\uff41\uff4c\uff48\uff4f\uff53\uff54{path}",
             "it holds spaces, control or non-ASCII"),
        ]
        for endpoint, why in cases:
            with self.subTest(endpoint):
                self.assert_refused([f"-DVELMORIKA_UPDATER_ENDPOINT={endpoint}"],
                                    f'refuses the update endpoint "{endpoint}": {why}')


class DevelopmentBuildInstall(unittest.TestCase):
    def test_refuses_to_install(self):
        with tempfile.TemporaryDirectory(prefix="velmorika-dev-install-") as prefix:
            result = subprocess.run(
                ["cmake", "--install", ARGS.dev_build, "--prefix", prefix],
                capture_output=True, text=True, timeout=120)
            self.assertNotEqual(result.returncode, 0)
            self.assertIn("is a development build: it trusts the test update key",
                          " ".join(result.stderr.split()))
            self.assertEqual(list(pathlib.Path(prefix).rglob("*")), [])


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--dev-build", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)
