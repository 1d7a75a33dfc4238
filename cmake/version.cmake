# The version text every part of the program shows (--version, window title, splash) and the
# package carries. Its numbers come from project(VERSION ...); KILNMOTH_PRERELEASE, set beside
# project(), adds a pre-release label ("0.9.0-beta.13") and is empty for a release.
if(KILNMOTH_PRERELEASE)
  set(KILNMOTH_VERSION_TEXT "${PROJECT_VERSION}-${KILNMOTH_PRERELEASE}")
  # Debian sorts "~" before everything, so 0.9.0~beta.13 comes before the 0.9.0 release.
  set(KILNMOTH_DEBIAN_VERSION "${PROJECT_VERSION}~${KILNMOTH_PRERELEASE}")
else()
  set(KILNMOTH_VERSION_TEXT "${PROJECT_VERSION}")
  set(KILNMOTH_DEBIAN_VERSION "${PROJECT_VERSION}")
endif()
