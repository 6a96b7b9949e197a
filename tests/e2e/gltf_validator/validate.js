// Runs the reference glTF validator on each file named and prints its
// findings, one a line: "FILE: error|warning|info|hint CODE at POINTER: message".
// Exit status: 0 no file has an error, 1 one has, 2 usage error or the
// validator could not be loaded.
'use strict';

const fs = require('fs');
const path = require('path');

let validator;
try {
  validator = require('gltf-validator');
} catch (e) {
  console.error('the glTF validator is not installed here (run .ci/install): ' + e.message);
  process.exit(2);
}

const files = process.argv.slice(2);
if (files.length === 0) {
  console.error('usage: node validate.js FILE.glb...');
  process.exit(2);
}

const severities = ['error', 'warning', 'info', 'hint'];

async function validate(file) {
  const report = await validator.validateBytes(new Uint8Array(fs.readFileSync(file)), {
    uri: path.basename(file),
    maxIssues: 1000,
  });
  for (const message of report.issues.messages) {
    console.log(`${file}: ${severities[message.severity]} ${message.code} at ${message.pointer || '/'}: ` +
                `${message.message}`);
  }
  const info = report.info || {};
  console.log(`${file}: ${report.issues.numErrors} errors, ${report.issues.numWarnings} warnings; ` +
              `${info.animationCount || 0} animations, ${info.materialCount || 0} materials, ` +
              `${info.drawCallCount || 0} draw calls`);
  return report.issues.numErrors;
}

(async () => {
  let errors = 0;
  for (const file of files) {
    errors += await validate(file);
  }
  process.exit(errors > 0 ? 1 : 0);
})().catch((e) => {
  console.error(e && e.message ? e.message : String(e));
  process.exit(2);
});
