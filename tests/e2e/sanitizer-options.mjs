// Imported for its effect by every module that starts a program: a program
// of a ThreadSanitizer build reports races inside the libraries that are not
// built with it (GLib, pango, fontconfig …), so every child of the test
// process inherits the suppressions for those (tests/tsan.supp). Options
// already set in the environment are kept. No effect on other builds.
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const suppressions = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'tsan.supp');
process.env.TSAN_OPTIONS = [process.env.TSAN_OPTIONS, `suppressions=${suppressions}`].filter(Boolean).join(' ');
