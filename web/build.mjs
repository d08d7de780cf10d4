// Bundles the page into OUT_DIR (index.html, app.js, app.css): everything the page needs
// is in these three files, so it makes no request beyond its own server.
// Usage: node build.mjs OUT_DIR NODE_MODULES
import { copyFileSync, mkdirSync } from 'node:fs';
import { join, dirname } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const [outDir, nodeModules] = process.argv.slice(2);
if (!outDir || !nodeModules) {
  console.error('usage: node build.mjs OUT_DIR NODE_MODULES');
  process.exit(2);
}
const here = dirname(fileURLToPath(import.meta.url));
const esbuild = await import(pathToFileURL(join(nodeModules, 'esbuild', 'lib', 'main.js')).href);
mkdirSync(outDir, { recursive: true });
await esbuild.build({
  entryPoints: { app: join(here, 'page', 'app.js') },
  bundle: true,
  minify: true,
  format: 'iife',
  target: ['es2020'],
  nodePaths: [nodeModules],
  outdir: outDir,
  logLevel: 'warning',
  legalComments: 'eof',
});
copyFileSync(join(here, 'page', 'index.html'), join(outDir, 'index.html'));
