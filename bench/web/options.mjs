// bench/web/options.mjs: the measuring scripts' command lines, "--name value" pairs over defaults.
export function parse(defaults, usage) {
  const options = { ...defaults };
  const args = process.argv.slice(2);
  for (let i = 0; i < args.length; i += 2) {
    const name = args[i].replace(/^--/, '');
    if (!args[i].startsWith('--') || !(name in options) || args[i + 1] === undefined) {
      console.error(`usage: ${usage}`);
      process.exit(2);
    }
    options[name] = args[i + 1];
  }
  return options;
}
