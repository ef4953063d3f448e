# Sourced by the test scripts. Makes the locales the tests run under
# (en_US, de_DE and fr_FR, UTF-8) that the machine lacks, from the system's
# locale sources (Debian: locales), into a temporary folder that LOCPATH
# names for the tests alone: no root needed. Sets `testenv` to the
# environment the tests need (empty where the machine has all three) and
# `cleanup_locales` to what removes the folder again.
testenv=()
cleanup_locales() { :; }
need=()
for l in en_US de_DE fr_FR; do
  locale -a 2>/dev/null | grep -qix "$l.utf-\?8" || need+=("$l")
done
if [ ${#need[@]} -gt 0 ]; then
  locdir=$(mktemp -d /tmp/korvel-locales.XXXXXX)
  cleanup_locales() { rm -rf "$locdir"; }
  for l in en_US de_DE fr_FR; do
    localedef -i "$l" -f UTF-8 "$locdir/$l.UTF-8" 2>/dev/null &
  done
  wait || true
  for l in en_US de_DE fr_FR; do
    [ -e "$locdir/$l.UTF-8/LC_NUMERIC" ] || {
      echo "the locale $l.UTF-8 could not be made (localedef; Debian package: locales)" >&2; exit 1; }
  done
  # LOCPATH hides the system's own locales: the one a machine runs under
  # goes along.
  [ -d /usr/lib/locale/C.utf8 ] && cp -r /usr/lib/locale/C.utf8 "$locdir/"
  testenv=(LOCPATH="$locdir")
fi
