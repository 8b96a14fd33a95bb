"""Configures, builds and packages the release preset into its own folder,
as a release manager would, for the package tests. Kept between runs, so a
second run rebuilds only what changed."""
import argparse
import pathlib
import shutil
import subprocess
import sys

parser = argparse.ArgumentParser()
parser.add_argument("--source", required=True)
parser.add_argument("--build", required=True)
parser.add_argument("--jobs", default="4")
args = parser.parse_args()

build = pathlib.Path(args.build)
package_dir = build / "package"
shutil.rmtree(package_dir, ignore_errors=True)
steps = [
    ["cmake", "-S", args.source, "--preset", "release", "-B", str(build)],
    ["cmake", "--build", str(build), "-j", args.jobs],
    ["cpack", "--config", str(build / "CPackConfig.cmake"), "-B", str(package_dir)],
]
for step in steps:
    print("+", " ".join(step), flush=True)
    if subprocess.run(step).returncode != 0:
        sys.exit(f"release build step failed: {' '.join(step)}")
