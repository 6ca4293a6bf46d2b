// Plays a host session against the helper: writes each line of a JSON-lines
// file to the helper's standard input, one at a time, and prints what the
// host sent (">"), what the helper answered ("<") and its log lines ("!").
// Usage: node scripts/drive-helper.mjs <helper> <session.jsonl>
import { spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { createInterface } from 'node:readline';

const [helperPath, sessionPath] = process.argv.slice(2);
const lines = readFileSync(sessionPath, 'utf8').split('\n').filter((l) => l.length > 0);
const helper = spawn(helperPath, [], { stdio: ['pipe', 'pipe', 'pipe'] });

createInterface({ input: helper.stdout }).on('line', (l) => console.log(`< ${l}`));
createInterface({ input: helper.stderr }).on('line', (l) => console.log(`! ${l}`));

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
for (const line of lines) {
  console.log(`> ${line}`);
  helper.stdin.write(line + '\n');
  await pause(150);
}
helper.stdin.end();
helper.on('exit', (code, signal) => {
  console.log(`helper exited with ${signal ?? `status ${code}`}`);
  process.exitCode = code ?? 1;
});
