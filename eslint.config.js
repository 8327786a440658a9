// SPDX-License-Identifier: MIT
// The JavaScript linter (the test house.eslint; npx eslint by hand): only
// rules that catch faults, none of style (the code keeps its own).
'use strict';
const globals = require('globals');

const FAULTS = {
  'no-undef': 'error',                   // a misspelt or missing name
  'no-unused-vars': ['error', {args: 'none', caughtErrors: 'none'}],   // a value computed and forgotten
  'no-unreachable': 'error',             // code after return, throw, break
  'no-fallthrough': 'error',             // a case that runs into the next one
  'no-dupe-keys': 'error',               // the second key silently wins
  'no-duplicate-case': 'error',
  'no-redeclare': ['error', {builtinGlobals: false}],
  'no-const-assign': 'error',
  'no-func-assign': 'error',
  'no-self-assign': 'error',
  'no-self-compare': 'error',            // x === x: meant another name
  'no-cond-assign': 'error',             // = where == was meant
  'no-constant-condition': ['error', {checkLoops: false}],
  'no-constant-binary-expression': 'error',   // a ?? b || c, !a === b
  'no-unsafe-finally': 'error',
  'no-unsafe-negation': 'error',         // !key in object
  'use-isnan': 'error',
  'valid-typeof': 'error',
  'no-async-promise-executor': 'error',  // its throw is lost
  'no-loss-of-precision': 'error',
  'no-sparse-arrays': 'error',
  'no-empty-pattern': 'error',
  'getter-return': 'error',
  'for-direction': 'error',              // a loop counting away from its end
};

module.exports = [
  {ignores: ['build/**', 'node_modules/**', 'demo-drive/**']},
  {
    files: ['**/*.js'],
    languageOptions: {ecmaVersion: 2022, sourceType: 'script'},
    linterOptions: {reportUnusedDisableDirectives: 'error'},
    rules: FAULTS,
  },
  // the page's own scripts run in the browser (clips.js and zip.js under
  // Node too, through module); the rest under Node, the tests handing some
  // functions to the browser to run there
  {
    files: ['web/*.js'],
    ignores: ['web/compress.js'],
    // index.html loads the emulator, clips.js and zip.js before page.js
    languageOptions: {globals: {...globals.browser, module: 'readonly', emulators: 'readonly', Clips: 'readonly',
                                Zip: 'readonly'}},
  },
  {files: ['*.js', 'e2e/**/*.js', 'web/compress.js'], languageOptions: {globals: globals.node}},
  // (pixorWeb: what page.js gives its tests, in the page)
  {files: ['web/test/*.js', 'bench/*.js'],
   languageOptions: {globals: {...globals.node, ...globals.browser, pixorWeb: 'readonly'}}},
];
