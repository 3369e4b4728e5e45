"""Builds the compiled half of the package with the project's own CMake:
the _orvik extension and the plug-in library it loads by default, which
goes into the package beside it. The repository around this folder is the
CMake source tree."""

import glob
import os
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        build = os.path.join(os.path.abspath(self.build_temp), "cmake")
        configure = ["cmake", "-S", ROOT, "-B", build, "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
                     "-DCMAKE_C_COMPILER=gcc", "-DCMAKE_CXX_COMPILER=g++",
                     "-DORVIK_BUILD_PYTHON=ON", "-DORVIK_BUILD_TESTS=OFF",
                     "-DORVIK_BUILD_BENCH=OFF", f"-DPython3_EXECUTABLE={sys.executable}"]
        if shutil.which("ninja"):
            configure += ["-G", "Ninja"]
        subprocess.check_call(configure)
        jobs = os.environ.get("ORVIK_BUILD_JOBS", str(min(os.cpu_count() or 2, 8)))
        subprocess.check_call(["cmake", "--build", build, "--target", "_orvik", "-j", jobs])
        built = os.path.join(build, "python", "orvik")
        target = os.path.abspath(self.get_ext_fullpath(ext.name))
        os.makedirs(os.path.dirname(target), exist_ok=True)
        (module,) = glob.glob(os.path.join(built, "_orvik*.so"))
        shutil.copy2(module, target)
        shutil.copy2(os.path.join(built, "libOrvikEngine.so"), os.path.dirname(target))


setup(ext_modules=[Extension("orvik._orvik", sources=[])], cmdclass={"build_ext": CMakeBuild})
